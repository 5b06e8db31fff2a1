#pragma once

#include <optional>
#include <string>

#include "online/playfab_models.hpp"

namespace quillo::social {

// The Persian message for a display name the backend refused (too short, too
// long, taken), or nothing when the failure is the network's or the server's.
std::optional<std::string> NameRefusalMessage(const online::PlayFabError& error);

// Display names the backend accepts: 3 to 25 characters.
inline constexpr int kNameMinChars = 3;
inline constexpr int kNameMaxChars = 25;

}  // namespace quillo::social
