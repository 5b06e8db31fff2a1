/*
 * Keeps a second copy of the player's progress in the settings, one key per value. Scalars go
 * straight to the obscured store, while the score and lock arrays are copied into plain vectors
 * and handed to PrefsArrays. Each setter writes its own key and nothing ties them together, so a
 * caller that wants a whole backup has to call them one by one and set the flag itself.
 */
#include "player/game_backup_data_controller.hpp"

#include "platform/settings.hpp"
#include "player/prefs_arrays.hpp"

namespace quillo {
namespace {
// Looked up on every call rather than cached, so the functions here follow whichever Settings is
// installed at that moment, such as a profile opened by the data command.
platform::ObscuredStore& backupStore() {
  return platform::Settings::current().obscured();
}
}  // namespace

using B = GameBackUpDataController;

// The flag is a value of its own: the other getters don't look at it, so a caller has to ask for
// it before relying on what they return.
void B::SetIsGameHaveBackUpData(bool value) {
  backupStore().setBool(kFlagKey, value);
}
bool B::GetIsGameHaveBackUpData() {
  return backupStore().getBool(kFlagKey);
}
void B::SetCoins(std::int32_t value) {
  backupStore().setInt(kCoinsKey, value);
}
std::int32_t B::GetCoins() {
  return backupStore().getInt(kCoinsKey);
}
void B::SetLevelsNumber(std::int32_t value) {
  backupStore().setInt(kLevelsNumberKey, value);
}
std::int32_t B::GetLevelsNumber() {
  return backupStore().getInt(kLevelsNumberKey);
}

void B::SetLevelScore(std::span<const platform::ObscuredFloat> values) {
  // Building this vector converts each obscured element to a plain float; an empty span gives an
  // empty array.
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
  backupStore().setInt(kCurrentLevelKey, value);
}
std::int32_t B::GetCurrentLevel() {
  return backupStore().getInt(kCurrentLevelKey);
}
void B::SetPlayerIncurrentLevelScore(float value) {
  backupStore().setFloat(kPlayerIncurrentLevelScoreKey, value);
}
float B::GetPlayerIncurrentLevelScore() {
  return backupStore().getFloat(kPlayerIncurrentLevelScoreKey);
}
void B::SetAllowedVideoRewardNum(std::int32_t value) {
  backupStore().setInt(kAllowedVideoRewardNumKey, value);
}
std::int32_t B::GetAllowedVideoRewardNum() {
  return backupStore().getInt(kAllowedVideoRewardNumKey);
}
void B::SetFindedNormalWordsNum(std::int32_t value) {
  backupStore().setInt(kFindedNormalWordsNumKey, value);
}
std::int32_t B::GetFindedNormalWordsNum() {
  return backupStore().getInt(kFindedNormalWordsNumKey);
}
void B::SetFindedExtraWordsNum(std::int32_t value) {
  backupStore().setInt(kFindedExtraWordsNumKey, value);
}
std::int32_t B::GetFindedExtraWordsNum() {
  return backupStore().getInt(kFindedExtraWordsNumKey);
}
void B::SetCurExtraWordProgress(std::int32_t value) {
  backupStore().setInt(kCurExtraWordProgressKey, value);
}
std::int32_t B::GetCurExtraWordProgress() {
  return backupStore().getInt(kCurExtraWordProgressKey);
}
void B::SetLastLevelCompletedNumber(std::int32_t value) {
  backupStore().setInt(kLastLevelCompletedNumberKey, value);
}
std::int32_t B::GetLastLevelCompletedNumber() {
  return backupStore().getInt(kLastLevelCompletedNumberKey);
}
void B::SetHasLevelUpReward(bool value) {
  backupStore().setBool(kHasLevelUpRewardKey, value);
}
bool B::GetHasLevelUpReward() {
  return backupStore().getBool(kHasLevelUpRewardKey);
}
// Server time in seconds since 1601 is above 13 billion, past the 2147483647 of a 32-bit integer,
// hence the long accessors.
void B::SetLastClaimDailyRewardServerTime(std::int64_t value) {
  backupStore().setLong(kLastClaimDailyRewardServerTimeKey, value);
}
std::int64_t B::GetLastClaimDailyRewardServerTime() {
  return backupStore().getLong(kLastClaimDailyRewardServerTimeKey);
}
void B::SetCurAppVersion(std::string_view value) {
  backupStore().setString(kCurAppVersionKey, value);
}
std::string B::GetCurAppVersion() {
  return backupStore().getString(kCurAppVersionKey);
}

// The store's long is signed, so the number is cast here and cast back in GetSaveSequence(). The
// bits survive: 2^63 is stored as a negative number and comes back as 2^63.
void B::SetSaveSequence(std::uint64_t value) {
  backupStore().setLong(kSaveSequenceKey, static_cast<std::int64_t>(value));
}
std::uint64_t B::GetSaveSequence() {
  return static_cast<std::uint64_t>(backupStore().getLong(kSaveSequenceKey));
}

}  // namespace quillo
