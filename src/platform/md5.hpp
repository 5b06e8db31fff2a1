#pragma once

#include <string>
#include <string_view>

namespace platform {

// Returns the MD5 digest of the bytes as 32 lower-case hex digits. Used to name
// cached downloads and check files against a published digest, not for security.
std::string md5Hex(std::string_view data);

}  // namespace platform
