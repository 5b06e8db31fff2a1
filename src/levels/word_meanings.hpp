#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The meanings of the board words, as levels/meanings.json under the asset
// folder holds them: one JSON object from word to a one-line Persian gloss.
namespace quillo::Utils {

// The word's meaning from the running app's asset folder (or
// QUILLO_ASSET_DIR, then "assets"); nullopt when it has none.
std::optional<std::string> WordMeaning(std::string_view word);
// Same, from the given asset folder. The file is read once per folder; a
// missing or malformed file is logged once and gives no meanings.
std::optional<std::string> WordMeaningFrom(const std::filesystem::path& asset_dir,
                                           std::string_view word);
// The glosses of a meanings file's text: a word without a text gloss is left
// out, and text that is not a JSON object gives none (each logged, naming `where`).
std::unordered_map<std::string, std::string> ParseWordMeanings(std::string_view text,
                                                               std::string_view where);

}  // namespace quillo::Utils
