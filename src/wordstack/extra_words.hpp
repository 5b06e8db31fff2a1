#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "wordstack/text_asset.hpp"

namespace quillo::wordstack {

// Parses the extra-words list: one word a line, trimmed; duplicates collapse and
// blank lines are skipped.
std::unordered_set<std::string> parseExtraWords(std::string_view text);

// Loads the extra-words list; without the asset the set is empty.
std::unordered_set<std::string> loadExtraWords(const std::optional<TextAsset>& asset);

}  // namespace quillo::wordstack
