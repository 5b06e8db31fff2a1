#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillo {

// The saved player record: fifteen plain values in their fixed order. The live,
// obscured copy is GameDataController's; this is what goes to the save file.
struct GameData {
  bool isGameStartedFirstTime = false;
  std::int32_t levelsNumber = 0;
  std::int32_t coins = 0;
  std::int32_t currentLevel = 0;
  float playerIncurrentLevelScore = 0.0f;
  std::vector<float> levelScore;
  std::vector<bool> levelLock;
  std::int32_t allowedVideoRewardNum = 0;
  std::int32_t findedNormalWordsNum = 0;
  std::int32_t findedExtraWordsNum = 0;
  std::int32_t curExtraWordProgress = 0;
  std::int32_t lastLevelCompletedNumber = 0;
  std::int64_t lastClaimDailyRewardServerTime = 0;
  bool hasLevelUpReward = false;
  std::string curAppVersion;

  bool operator==(const GameData&) const = default;

  // Returns the record as JSON with the fields in their fixed order.
  nlohmann::ordered_json ToJson() const;
  // Returns the record, or nullopt with the reason when a field is missing or
  // of the wrong type or range.
  static std::optional<GameData> FromJson(const nlohmann::ordered_json& json, std::string& why);
};

// The save file's byte format: a CBOR map with a type tag, a format version,
// and a body (sequence number and record, itself CBOR) guarded by its SHA-256,
// so a truncated, damaged or foreign file is recognised as such.
class SaveFileFormat {
 public:
  static constexpr const char* kTypeTag = "quillo.GameData";
  static constexpr int kVersion = 1;

  struct Decoded {
    GameData data;
    // Counts saves; the backup in the settings carries the same number, which
    // tells which of the two is newer after an interrupted save.
    std::uint64_t sequence = 0;
  };

  static std::string Encode(const GameData& data, std::uint64_t sequence);
  // Returns the record, or the reason the bytes are not a readable save file.
  static std::variant<Decoded, std::string> Decode(std::string_view bytes);

 private:
  static std::variant<Decoded, std::string> DecodeUnchecked(std::string_view bytes);
};

}  // namespace quillo
