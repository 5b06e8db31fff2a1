#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "platform/obscured.hpp"
#include "player/game_data.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {

// The per-level arrays, copied element by element between the two records.
template <class T>
inline constexpr bool isRecordArray = false;
template <class T>
inline constexpr bool isRecordArray<std::vector<T>> = true;

// One field of the player record: its key in the save file and the export, its
// key in the settings backup (null: the backup does not keep it), and where it
// sits in the saved record and in the live one.
template <class Saved, class Live>
struct RecordField {
  using SavedType = Saved;
  const char* name;
  const char* backup_key;
  Saved GameData::*saved;
  Live GameDataController::*live;
};

// Every field of the player record, in the save file's order. The save file,
// its backup in the settings, the export and import and the cloud copy all walk
// this list, so a new field is a row here (and a member of GameData and of
// GameDataController). The keys are stored on players' devices: never rename one.
inline const auto& recordFields() {
  using C = GameDataController;
  using D = GameData;
  static const auto fields = std::make_tuple(
      RecordField<bool, platform::ObscuredBool>{"isGameStartedFirstTime", nullptr,
                                                &D::isGameStartedFirstTime,
                                                &C::isGameStartedFirstTime},
      RecordField<std::int32_t, platform::ObscuredInt>{"levelsNumber", "levelsNumber_DataBackUp",
                                                       &D::levelsNumber, &C::levelsNumber},
      RecordField<std::int32_t, CoinBalance>{"coins", "Coins_DataBackUp", &D::coins, &C::coins},
      RecordField<std::int32_t, platform::ObscuredInt>{"currentLevel", "CurrentLevel_DataBackUp",
                                                       &D::currentLevel, &C::currentLevel},
      RecordField<float, platform::ObscuredFloat>{
          "playerIncurrentLevelScore", "PlayerIncurrentLevelScore_DataBackUp",
          &D::playerIncurrentLevelScore, &C::playerIncurrentLevelScore},
      RecordField<std::vector<float>, std::vector<platform::ObscuredFloat>>{
          "levelScore", "levelScore_DataBackUp", &D::levelScore, &C::levelScore},
      RecordField<std::vector<bool>, std::vector<platform::ObscuredBool>>{
          "levelLock", "levelLock_DataBackUp", &D::levelLock, &C::levelLock},
      RecordField<std::int32_t, platform::ObscuredInt>{
          "allowedVideoRewardNum", "AllowedVideoRewardNum_DataBackUp", &D::allowedVideoRewardNum,
          &C::allowedVideoRewardNum},
      RecordField<std::int32_t, platform::ObscuredInt>{
          "findedNormalWordsNum", "FindedNormalWordsNum_DataBackUp", &D::findedNormalWordsNum,
          &C::findedNormalWordsNum},
      RecordField<std::int32_t, platform::ObscuredInt>{
          "findedExtraWordsNum", "FindedExtraWordsNum_DataBackUp", &D::findedExtraWordsNum,
          &C::findedExtraWordsNum},
      RecordField<std::int32_t, platform::ObscuredInt>{
          "curExtraWordProgress", "CurExtraWordProgress_DataBackUp", &D::curExtraWordProgress,
          &C::curExtraWordProgress},
      RecordField<std::int32_t, platform::ObscuredInt>{
          "lastLevelCompletedNumber", "LastLevelCompletedNumber_DataBackUp",
          &D::lastLevelCompletedNumber, &C::lastLevelCompletedNumber},
      RecordField<std::int64_t, platform::ObscuredLong>{
          "lastClaimDailyRewardServerTime", "LastClaimDailyRewardServerTime_DataBackUp",
          &D::lastClaimDailyRewardServerTime, &C::lastClaimDailyRewardServerTime},
      RecordField<bool, platform::ObscuredBool>{"hasLevelUpReward", "HasLevelUpReward_DataBackUp",
                                                &D::hasLevelUpReward, &C::hasLevelUpReward},
      RecordField<std::string, platform::ObscuredString>{
          "curAppVersion", "CurAppVersion_DataBackUp", &D::curAppVersion, &C::curAppVersion});
  return fields;
}

// Calls f(field) for each field of the record, in the save file's order.
template <class F>
void forEachRecordField(F&& f) {
  std::apply([&f](const auto&... field) { (f(field), ...); }, recordFields());
}

}  // namespace quillo
