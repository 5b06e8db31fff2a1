#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/settings.hpp"
#include "player/game_data.hpp"

namespace quillo {

// What the game would load from the profile, without writing anything.
struct ProfileRecord {
  std::optional<GameData> record;
  std::string source;  // "save file", "backup" or "none"
  std::string save_file_state;
  std::uint64_t sequence = 0;
};

// Reads the record of the profile in `dir` from its save file or, when that is
// older or unreadable, from the backup in the installed settings.
ProfileRecord readProfileRecord(const std::filesystem::path& dir);

// The exported profile: the record, its save number and every setting, from
// the installed settings and the save file in `dir`.
nlohmann::ordered_json profileDocument(const std::filesystem::path& dir);

// A checked exported profile: everything needed to write it.
struct ProfileImport {
  GameData record;
  std::vector<std::pair<std::string, platform::SettingValue>> plain;
  std::vector<std::pair<std::string, platform::SettingValue>> obscured;
  std::vector<std::pair<std::string, platform::SettingValue>> wrapper;
};

// Checks a whole exported profile; nullopt and the reason when it is refused.
std::optional<ProfileImport> checkProfileImport(const std::string& text, std::string& why);

// Replaces the installed settings with the profile's and commits them, then
// replaces the save file in `dir`, with a save number above every one the
// profile has seen. The error when the settings could not be written.
std::optional<std::string> applyProfileImport(const ProfileImport& plan,
                                              const std::filesystem::path& dir);

}  // namespace quillo
