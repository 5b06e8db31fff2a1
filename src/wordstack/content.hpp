#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "wordstack/pack_info.hpp"
#include "wordstack/text_asset.hpp"

namespace quillo::wordstack {

// Where the mode's content sits under the asset root.
inline constexpr const char* kPackListPath = "wordstack/packs.json";
inline constexpr const char* kExtraWordsPath = "wordstack/extra_words.txt";

// Reads a pack list, {"packs": [{"displayName": ..., "levelFiles": [paths]}]},
// with level paths relative to `base_dir`, and numbers the packs. Bad entries
// are logged and left out; unreadable JSON gives no packs.
std::vector<PackInfo> parsePackList(std::string_view json_text,
                                    const std::filesystem::path& base_dir);

// Loads and numbers the committed packs under the asset root; none when the
// list is missing or unreadable (logged).
std::vector<PackInfo> loadPacks(const std::filesystem::path& asset_root);

// Returns the extra-words list under the asset root, or nothing when it is absent.
std::optional<TextAsset> extraWordsAsset(const std::filesystem::path& asset_root);

}  // namespace quillo::wordstack
