#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace quillo::online {

// A dotted version ("1.0.10") as its numbers, for comparing part by part.
using VersionNumbers = std::vector<unsigned long>;

// Reads a version text: numbers separated by single dots, white space around it
// allowed. Nothing for anything else (empty, "1..2", "v1.2", "1.2-beta", an
// error page, a part too large to be a version).
std::optional<VersionNumbers> parseVersion(std::string_view text);

// True when `remote` names a later version than `local`: compared as numbers
// part by part, missing parts counting as 0 (1.0.10 is newer than 1.0.9, 1.1
// equals 1.1.0). A garbled side never counts as newer.
bool isNewerVersion(std::string_view remote, std::string_view local);

}  // namespace quillo::online
