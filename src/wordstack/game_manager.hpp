#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/component.hpp"
#include "wordstack/hint_info.hpp"
#include "wordstack/mode_save.hpp"
#include "wordstack/pack_info.hpp"

namespace quillo::wordstack {

class GameController_;

// The word-stack mode's keeper: its packs and levels, the per-level state,
// hints, extra words, progress and the saved text. Coins are the shared
// balance and move only through CurrencyController. Every change is saved at
// once, so a killed game loses at most the frame it was killed in.
class GameManager_ : public engine::Component {
 public:
  static inline GameManager_* instance = nullptr;

  // Scene settings.
  std::vector<PackInfo> packInfos;
  std::vector<HintInfo> hintInfos;
  std::unordered_set<std::string> ExtraWords;
  int startingCoins = 0;
  int extraWordsAmount = 5;
  int extraWordsReward = 15;
  GameController_* gameController = nullptr;
  // Told after progress changed (the home screen redraws its packs).
  std::function<void()> onProgressChanged;

  void awake() override;
  void onDestroy() override;
  void onPause(bool paused) override;
  void onQuit() override;

  // Loads the saved state (or starts fresh) and numbers the packs.
  void Initialise();

  // Finds the pack and the index in it of a global level number.
  bool GetPackAndLevel(int levelNumber, int& packIndex, int& levelIndex) const;
  LevelData* Level(int levelNumber);
  int NumLevels() const;
  bool IsLevelLocked(int levelNumber) const { return levelNumber > LastCompletedLevel() + 1; }
  int LastCompletedLevel() const { return save_.lastLevelCompleted; }
  int LevelsDoneInPack(int packIndex) const;

  // Opens a level (refused, false, when it is locked or does not exist).
  bool StartLevel(int levelNumber);
  bool StartLevel(int packIndex, int levelIndex);
  // Opens the level after the last completed one; false past the last pack.
  bool StartNextLevel();
  int ActiveLevelNumber() const { return active_level_; }
  LevelSaveData* ActiveLevelSaveData();
  LevelData* ActiveLevelData() { return Level(active_level_); }

  // Records a completion; true for a first one. The level's found words,
  // hints and board go (its extra words stay).
  bool LevelCompleted(int levelNumber);

  // Records a new extra word of the active level; returns the coins credited
  // (0 unless this word filled the counter and the coin check passed).
  int ExtraWordFound(const std::string& word);
  int ExtraWordsCounter() const { return save_.extraWordsCounter; }

  // Adds letters to the word-stack score the league shows.
  static void AddScore(int letters);

  // Hints: the price charged, what is left free, and using one.
  static int HintPrice(std::string_view hintId);
  int HintAmount(std::string_view hintId) const;
  void AddHint(std::string_view hintId, int amount);
  // Applies the hint when it can be applied and paid for; false otherwise.
  bool UseHint(std::string_view hintId);
  // Takes a hint's payment once it has been applied: a free one first, else
  // coins. False when it can no longer be paid (nothing taken).
  bool PayForHint(std::string_view hintId);
  bool CanPayForHint(std::string_view hintId) const;

  // Writes the whole state under "WordStackLevel" (and the completion counter).
  void Save();
  const ModeSave& State() const { return save_; }

 private:
  const HintInfo* hint(std::string_view id) const;
  void freshState();

  ModeSave save_;
  int active_level_ = 0;
};

}  // namespace quillo::wordstack
