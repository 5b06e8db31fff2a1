#pragma once

#include <cstdint>
#include <optional>

namespace quillo::social {

// The league period check the mission gate and the league board share: a
// period other than the stored one starts the player's league score from 0
// and stores the period. Without a usable period nothing changes. Returns the
// league score to post.
std::int32_t ApplyLeaguePeriod(std::optional<std::int32_t> period);

}  // namespace quillo::social
