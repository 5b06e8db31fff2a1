#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// How a whole word is written for a reader, as levels/display_forms.json
// under the asset folder holds it: the level files and the wheel spell words
// letter by letter (قهوهای), a reader expects them written (قهوه‌ای). The file
// maps the words that differ; every other word is shown as it is spelled.
namespace quillo::Utils {

// The word as a reader sees it, from the running app's asset folder (or
// QUILLO_ASSET_DIR, then "assets").
std::string DisplayForm(std::string_view word);
// Same, from the given asset folder. The file is read once per folder; a
// missing or malformed file is logged once and shows every word as spelled.
std::string DisplayFormFrom(const std::filesystem::path& asset_dir, std::string_view word);

}  // namespace quillo::Utils
