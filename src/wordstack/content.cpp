/*
 * Loads the word packs and the extra-words list from the asset folder. loadPacks reads the list
 * file and hands its text to parsePackList, which checks each entry and loads the level files it
 * names. Bad input is logged and skipped or given a default, so one faulty entry does not cost the
 * remaining packs.
 */
#include "wordstack/content.hpp"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace quillo::wordstack {

namespace {

// A level path must stay inside the content folder.
bool isSafeRelative(const std::filesystem::path& p) {
  // On Windows a path such as "C:x" has a root name without being absolute, so both tests are
  // needed.
  if (p.empty() || p.is_absolute() || p.has_root_name()) {
    return false;
  }
  for (const auto& part : p) {
    // Compares whole path parts: "a..b" passes, while "a/../b" is refused even though it would
    // stay inside.
    if (part == "..") {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<PackInfo> parsePackList(std::string_view json_text,
                                    const std::filesystem::path& base_dir) {
  std::vector<PackInfo> packs;
  // The last argument turns off exceptions; malformed text gives a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(json_text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("packs") ||
      !doc["packs"].is_array()) {
    spdlog::error("[PackInfo] The pack list is not {{\"packs\": [...]}}; no packs loaded");
    return packs;
  }
  for (const auto& entry : doc["packs"]) {
    // Counts the packs kept so far, so a skipped entry does not use up a number.
    const std::size_t number = packs.size() + 1;
    if (!entry.is_object()) {
      spdlog::error("[PackInfo] Pack entry {} is not an object; left out", number);
      continue;
    }
    PackInfo pack;
    if (auto it = entry.find("displayName"); it != entry.end() && it->is_string()) {
      pack.displayName = it->get<std::string>();
    } else {
      pack.displayName = "Pack " + std::to_string(number);
      spdlog::warn("[PackInfo] Pack {} has no displayName; calling it \"{}\"", number,
                   pack.displayName);
    }
    if (auto it = entry.find("levelFiles"); it != entry.end() && it->is_array()) {
      for (const auto& file : *it) {
        if (!file.is_string() || !isSafeRelative(file.get<std::string>())) {
          spdlog::error(
              "[PackInfo] Pack \"{}\" lists a level file that is not a path inside "
              "the content folder: {}; left out",
              pack.displayName, file.dump());
          continue;
        }
        std::filesystem::path rel = file.get<std::string>();
        TextAsset asset = TextAsset::fromFile(base_dir / rel);
        // The extension goes only after loading, because replace_extension changes `rel` itself:
        // "a/1.json" is opened, then named "a/1".
        asset.name = rel.replace_extension().generic_string();
        pack.levelFiles.push_back(std::move(asset));
      }
    } else {
      spdlog::warn("[PackInfo] Pack \"{}\" has no levelFiles", pack.displayName);
    }
    packs.push_back(std::move(pack));
  }
  numberPacks(packs);
  return packs;
}

std::vector<PackInfo> loadPacks(const std::filesystem::path& asset_root) {
  const std::filesystem::path list = asset_root / kPackListPath;
  std::ifstream in(list, std::ios::binary);
  if (!in) {
    spdlog::error("[PackInfo] No pack list at \"{}\"", list.string());
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Level paths are resolved against the list's own folder, not the asset root.
  return parsePackList(text.str(), list.parent_path());
}

std::optional<TextAsset> extraWordsAsset(const std::filesystem::path& asset_root) {
  const std::filesystem::path file = asset_root / kExtraWordsPath;
  std::error_code ec;
  // With an error code the check does not throw; a failed lookup counts as no list.
  if (!std::filesystem::is_regular_file(file, ec)) {
    spdlog::warn("[ExtraWords] No extra-words list at \"{}\"", file.string());
    return std::nullopt;
  }
  return TextAsset::fromFile(file);
}

}  // namespace quillo::wordstack
