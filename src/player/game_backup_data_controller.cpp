#include "player/game_backup_data_controller.hpp"

#include "platform/settings.hpp"
#include "player/prefs_arrays.hpp"

namespace quillo {
namespace {
platform::ObscuredStore& obscured() {
  return platform::Settings::current().obscured();
}
}  // namespace

using B = GameBackUpDataController;

void B::SetIsGameHaveBackUpData(bool value) {
  obscured().setBool(kFlagKey, value);
}
bool B::GetIsGameHaveBackUpData() {
  return obscured().getBool(kFlagKey);
}
void B::SetCoins(std::int32_t value) {
  obscured().setInt(kCoinsKey, value);
}
std::int32_t B::GetCoins() {
  return obscured().getInt(kCoinsKey);
}
void B::SetLevelsNumber(std::int32_t value) {
  obscured().setInt(kLevelsNumberKey, value);
}
std::int32_t B::GetLevelsNumber() {
  return obscured().getInt(kLevelsNumberKey);
}

void B::SetLevelScore(std::span<const platform::ObscuredFloat> values) {
  std::vector<float> plain(values.begin(), values.end());
  PrefsArrays::SetFloatArray(kLevelScoreKey, plain);
}
std::vector<float> B::GetLevelScore() {
  return PrefsArrays::GetFloatArray(kLevelScoreKey);
}

void B::SetLevelLock(std::span<const platform::ObscuredBool> values) {
  std::vector<bool> plain(values.begin(), values.end());
  PrefsArrays::SetBoolArray(kLevelLockKey, plain);
}
std::vector<bool> B::GetLevelLock() {
  return PrefsArrays::GetBoolArray(kLevelLockKey);
}

void B::SetCurrentLevel(std::int32_t value) {
  obscured().setInt(kCurrentLevelKey, value);
}
std::int32_t B::GetCurrentLevel() {
  return obscured().getInt(kCurrentLevelKey);
}
void B::SetPlayerIncurrentLevelScore(float value) {
  obscured().setFloat(kPlayerIncurrentLevelScoreKey, value);
}
float B::GetPlayerIncurrentLevelScore() {
  return obscured().getFloat(kPlayerIncurrentLevelScoreKey);
}
void B::SetAllowedVideoRewardNum(std::int32_t value) {
  obscured().setInt(kAllowedVideoRewardNumKey, value);
}
std::int32_t B::GetAllowedVideoRewardNum() {
  return obscured().getInt(kAllowedVideoRewardNumKey);
}
void B::SetFindedNormalWordsNum(std::int32_t value) {
  obscured().setInt(kFindedNormalWordsNumKey, value);
}
std::int32_t B::GetFindedNormalWordsNum() {
  return obscured().getInt(kFindedNormalWordsNumKey);
}
void B::SetFindedExtraWordsNum(std::int32_t value) {
  obscured().setInt(kFindedExtraWordsNumKey, value);
}
std::int32_t B::GetFindedExtraWordsNum() {
  return obscured().getInt(kFindedExtraWordsNumKey);
}
void B::SetCurExtraWordProgress(std::int32_t value) {
  obscured().setInt(kCurExtraWordProgressKey, value);
}
std::int32_t B::GetCurExtraWordProgress() {
  return obscured().getInt(kCurExtraWordProgressKey);
}
void B::SetLastLevelCompletedNumber(std::int32_t value) {
  obscured().setInt(kLastLevelCompletedNumberKey, value);
}
std::int32_t B::GetLastLevelCompletedNumber() {
  return obscured().getInt(kLastLevelCompletedNumberKey);
}
void B::SetHasLevelUpReward(bool value) {
  obscured().setBool(kHasLevelUpRewardKey, value);
}
bool B::GetHasLevelUpReward() {
  return obscured().getBool(kHasLevelUpRewardKey);
}
void B::SetLastClaimDailyRewardServerTime(std::int64_t value) {
  obscured().setLong(kLastClaimDailyRewardServerTimeKey, value);
}
std::int64_t B::GetLastClaimDailyRewardServerTime() {
  return obscured().getLong(kLastClaimDailyRewardServerTimeKey);
}
void B::SetCurAppVersion(std::string_view value) {
  obscured().setString(kCurAppVersionKey, value);
}
std::string B::GetCurAppVersion() {
  return obscured().getString(kCurAppVersionKey);
}

void B::SetSaveSequence(std::uint64_t value) {
  obscured().setLong(kSaveSequenceKey, static_cast<std::int64_t>(value));
}
std::uint64_t B::GetSaveSequence() {
  return static_cast<std::uint64_t>(obscured().getLong(kSaveSequenceKey));
}

}  // namespace quillo
