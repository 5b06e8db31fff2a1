/*
 * Maps the puzzle's saved values onto fixed keys in two settings stores. The unlocked position,
 * the extra-word total and the word lists go through the scrambled store, the lists by way of
 * PrefsArrays, while the wheel order, hint counts and notification switches go through the
 * obscured one. A key has to be read through the store that wrote it. The three unlocked values
 * are also cached in GameState, where IsLastLevel compares them with the current position.
 */
#include "player/prefs.hpp"

#include "platform/settings.hpp"
#include "player/cutils.hpp"
#include "player/game_state.hpp"
#include "player/prefs_arrays.hpp"

namespace quillo {
namespace {

// Level 12 of world 0, sub-world 0 gives "0_0_12". The underscores keep numbers such as 1, 12 and
// 11, 2 from running together into the same key.
std::string levelSuffix(int world, int subWorld, int level) {
  return std::to_string(world) + "_" + std::to_string(subWorld) + "_" + std::to_string(level);
}

platform::ScrambledStore& wrapper() {
  return platform::Settings::current().scrambled();
}
platform::ObscuredStore& obscured() {
  return platform::Settings::current().obscured();
}

// A cache of -1 means not read yet, so the store is asked on the first call and again after
// GameState::Reset. A stored 7 is then answered from the cache.
int cachedUnlocked(platform::ObscuredInt& cache, const char* key) {
  if (cache == -1) {
    cache = wrapper().getInt(key);
  }
  return cache;
}

// Store and cache change together. With the store alone written, a cache already holding 7 would
// keep answering 7 after 8 was saved.
void storeUnlocked(platform::ObscuredInt& cache, const char* key, int value) {
  wrapper().setInt(key, value);
  cache = value;
}

}  // namespace

int Prefs::unlockedWorld() {
  return cachedUnlocked(GameState::unlockedWorld, "unlocked_world");
}
void Prefs::setUnlockedWorld(int value) {
  storeUnlocked(GameState::unlockedWorld, "unlocked_world", value);
}
int Prefs::unlockedSubWorld() {
  return cachedUnlocked(GameState::unlockedSubWord, "unlocked_sub_world");
}
void Prefs::setUnlockedSubWorld(int value) {
  storeUnlocked(GameState::unlockedSubWord, "unlocked_sub_world", value);
}
int Prefs::unlockedLevel() {
  return cachedUnlocked(GameState::unlockedLevel, "unlocked_level");
}
void Prefs::setUnlockedLevel(int value) {
  storeUnlocked(GameState::unlockedLevel, "unlocked_level", value);
}

int Prefs::totalExtraAdded() {
  return wrapper().getInt("total_extra_added");
}
void Prefs::setTotalExtraAdded(int value) {
  wrapper().setInt("total_extra_added", value);
}

std::vector<std::string> Prefs::levelProgress() {
  return PrefsArrays::GetStringArray("level_progress");
}
// An empty list is refused and the earlier progress stays, so clearing it takes a removal of the
// key from the scrambled store, as LevelCompletion::CheckUnlock does.
bool Prefs::setLevelProgress(std::span<const std::string> value) {
  return PrefsArrays::SetStringArray("level_progress", value);
}

bool Prefs::isNoti1Enabled() {
  // Only the value 1, which the setter writes for on, reads as enabled.
  return obscured().getInt("is_noti_1_enabled") == 1;
}
void Prefs::setNoti1Enabled(bool on) {
  obscured().setInt("is_noti_1_enabled", on ? 1 : 0);
}
bool Prefs::isNoti2Enabled() {
  return obscured().getInt("is_noti_2_enabled") == 1;
}
void Prefs::setNoti2Enabled(bool on) {
  obscured().setInt("is_noti_2_enabled", on ? 1 : 0);
}

std::string Prefs::PanWordIndexesKey(int world, int subWorld, int level) {
  return "pan_word_indexes_v2_" + levelSuffix(world, subWorld, level);
}
std::string Prefs::LevelExtraWordsKey(int world, int subWorld, int level) {
  return "level_extra_words_" + levelSuffix(world, subWorld, level);
}
std::string Prefs::LevelFindedExtraWordsKey(int world, int subWorld, int level) {
  return "levelfinded_extra_words_" + levelSuffix(world, subWorld, level);
}
// The key has no level part, so the levels of one sub-world share a single list.
std::string Prefs::GlobalExtraWordsKey(int world, int subWorld) {
  return "global_extra_words_" + std::to_string(world) + "_" + std::to_string(subWorld);
}
std::string Prefs::NumHintKey(int world, int subWorld, int level) {
  return "numhint_used_" + levelSuffix(world, subWorld, level);
}

// The wheel order is written to and read from the same (obscured) store, so a
// shuffled wheel comes back in the same order after a restart.
std::vector<int> Prefs::GetPanWordIndexes(int world, int subWorld, int level) {
  return CUtils::BuildIntListFromString(
      obscured().getString(PanWordIndexesKey(world, subWorld, level)));
}
void Prefs::SetPanWordIndexes(int world, int subWorld, int level, std::span<const int> indexes) {
  // The separator has to stay the one that CUtils::BuildIntListFromString splits on, or saved
  // wheel orders stop reading back.
  obscured().setString(PanWordIndexesKey(world, subWorld, level),
                       CUtils::BuildStringFromCollection(indexes, '|'));
}

bool Prefs::SetLevelExtraWords(int world, int subWorld, int level,
                               std::span<const std::string> words) {
  return PrefsArrays::SetStringArray(LevelExtraWordsKey(world, subWorld, level), words);
}
std::vector<std::string> Prefs::GetLevelExtraWords(int world, int subWorld, int level) {
  return PrefsArrays::GetStringArray(LevelExtraWordsKey(world, subWorld, level));
}
bool Prefs::SetLevelFindedExtraWords(int world, int subWorld, int level,
                                     std::span<const std::string> words) {
  return PrefsArrays::SetStringArray(LevelFindedExtraWordsKey(world, subWorld, level), words);
}
std::vector<std::string> Prefs::GetLevelFindedExtraWords(int world, int subWorld, int level) {
  return PrefsArrays::GetStringArray(LevelFindedExtraWordsKey(world, subWorld, level));
}
bool Prefs::SetGlobalExtraWords(int world, int subWorld, std::span<const std::string> words) {
  return PrefsArrays::SetStringArray(GlobalExtraWordsKey(world, subWorld), words);
}
std::vector<std::string> Prefs::GetGlobalExtraWords(int world, int subWorld) {
  return PrefsArrays::GetStringArray(GlobalExtraWordsKey(world, subWorld));
}

void Prefs::AddToNumHint(int world, int subWorld, int level) {
  const std::string key = NumHintKey(world, subWorld, level);
  obscured().setInt(key, obscured().getInt(key) + 1);
}
int Prefs::GetNumHint(int world, int subWorld, int level) {
  return obscured().getInt(NumHintKey(world, subWorld, level));
}

bool Prefs::IsLastLevel() {
  // With level 5 the furthest unlocked, playing 5 gives true and replaying 2 gives false. The
  // answer changes as soon as either side moves, so callers that need it for a played level must
  // take it before the unlock.
  return GameState::currentWorld == unlockedWorld() &&
         GameState::currentSubWorld == unlockedSubWorld() &&
         GameState::currentLevel == unlockedLevel();
}

}  // namespace quillo
