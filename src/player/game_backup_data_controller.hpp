#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/obscured.hpp"

namespace quillo {

// A second copy of the player record in the settings stores, rebuilt into the
// record when the save file is missing or unreadable. Scalars go to the
// obscured store, the two per-level arrays to the plain store as Base64 blocks.
// Each setter stores at once (committed with the frame); each getter returns the
// stored value or the type's zero.
class GameBackUpDataController {
 public:
  static void SetIsGameHaveBackUpData(bool value);
  static bool GetIsGameHaveBackUpData();
  static void SetCoins(std::int32_t value);
  static std::int32_t GetCoins();
  static void SetLevelsNumber(std::int32_t value);
  static std::int32_t GetLevelsNumber();
  static void SetLevelScore(std::span<const platform::ObscuredFloat> values);
  static std::vector<float> GetLevelScore();
  static void SetLevelLock(std::span<const platform::ObscuredBool> values);
  static std::vector<bool> GetLevelLock();
  static void SetCurrentLevel(std::int32_t value);
  static std::int32_t GetCurrentLevel();
  static void SetPlayerIncurrentLevelScore(float value);
  static float GetPlayerIncurrentLevelScore();
  static void SetAllowedVideoRewardNum(std::int32_t value);
  static std::int32_t GetAllowedVideoRewardNum();
  static void SetFindedNormalWordsNum(std::int32_t value);
  static std::int32_t GetFindedNormalWordsNum();
  static void SetFindedExtraWordsNum(std::int32_t value);
  static std::int32_t GetFindedExtraWordsNum();
  static void SetCurExtraWordProgress(std::int32_t value);
  static std::int32_t GetCurExtraWordProgress();
  static void SetLastLevelCompletedNumber(std::int32_t value);
  static std::int32_t GetLastLevelCompletedNumber();
  static void SetHasLevelUpReward(bool value);
  static bool GetHasLevelUpReward();
  static void SetLastClaimDailyRewardServerTime(std::int64_t value);
  static std::int64_t GetLastClaimDailyRewardServerTime();
  static void SetCurAppVersion(std::string_view value);
  static std::string GetCurAppVersion();

  // The number of the save the backup belongs to; the save file carries the
  // same number, so after an interrupted save the newer of the two is known.
  static void SetSaveSequence(std::uint64_t value);
  static std::uint64_t GetSaveSequence();

  // Key names.
  static constexpr const char* kFlagKey = "IsGameHaveBackUpData_DataBackUp";
  static constexpr const char* kCoinsKey = "Coins_DataBackUp";
  static constexpr const char* kLevelsNumberKey = "levelsNumber_DataBackUp";
  static constexpr const char* kLevelScoreKey = "levelScore_DataBackUp";
  static constexpr const char* kLevelLockKey = "levelLock_DataBackUp";
  static constexpr const char* kCurrentLevelKey = "CurrentLevel_DataBackUp";
  static constexpr const char* kPlayerIncurrentLevelScoreKey =
      "PlayerIncurrentLevelScore_DataBackUp";
  static constexpr const char* kAllowedVideoRewardNumKey = "AllowedVideoRewardNum_DataBackUp";
  static constexpr const char* kFindedNormalWordsNumKey = "FindedNormalWordsNum_DataBackUp";
  static constexpr const char* kFindedExtraWordsNumKey = "FindedExtraWordsNum_DataBackUp";
  static constexpr const char* kCurExtraWordProgressKey = "CurExtraWordProgress_DataBackUp";
  static constexpr const char* kLastLevelCompletedNumberKey = "LastLevelCompletedNumber_DataBackUp";
  static constexpr const char* kHasLevelUpRewardKey = "HasLevelUpReward_DataBackUp";
  static constexpr const char* kLastClaimDailyRewardServerTimeKey =
      "LastClaimDailyRewardServerTime_DataBackUp";
  static constexpr const char* kCurAppVersionKey = "CurAppVersion_DataBackUp";
  static constexpr const char* kSaveSequenceKey = "SaveSequence_DataBackUp";
};

}  // namespace quillo
