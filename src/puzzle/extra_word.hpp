#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/inspector.hpp"
#include "levels/game_level.hpp"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace quillo {

class TextPreview;

// The extra words of a level: the real words of its letters that are not on
// the board. Each is collected once per sub-world; a new one flies a star to
// the genie lamp, is remembered for the level and the sub-world, scores, and
// fills the extra-word bar whose full goal pays coins in the extra-word dialog.
class ExtraWord : public engine::Component {
 public:
  static inline ExtraWord* instance = nullptr;
  static constexpr double kStarFlySec = 0.9;

  std::vector<std::string> levelFindedextraWords;
  std::vector<std::string> globalExtraWords;
  std::vector<std::string> levelExtraWords;
  int levelExtraWordsNumber = 0;
  int world = 0;
  int subWorld = 0;
  int level = 0;
  GameLevel gameLevel;
  TextPreview* textPreview = nullptr;

  // Scene objects, any of which may be missing.
  engine::Node* existMessage = nullptr;
  engine::Node* beginPoint = nullptr;
  engine::Node* endPoint = nullptr;
  engine::Node* star = nullptr;
  engine::Node* extraWordFx = nullptr;
  engine::Node* genieLampSmokeFx = nullptr;
  engine::Node* extraWordLamp = nullptr;
  // The lamp's glow, on while the bar is full.
  bool lampGlowOn = false;

  // Fixes (first visit) and reads the level's own extra-word list.
  void SetThisLevelExtraWords(const GameLevel& level);
  // A word of the level's validWords that is not on the board.
  void ProcessWorld(const std::string& word);
  void AddNewExtraWord(const std::string& word);
  int LevelFindedExtraWordNumber() const { return static_cast<int>(levelFindedextraWords.size()); }
  int LevelWordsNumber() const;
  // Extra words found in this level that are not board words (never below 0).
  int LevelFoundExtraCount() const;
  // "This level: found of total", as the bar and the dialog show it.
  std::string LevelCountText() const;
  // The level's full score: letters of the board words plus of the stored extra-word list.
  int LevelCellsNumHasPoint() const;
  // The full score of a level from its board's and its extra words' letters.
  static int FullScore(int boardLetters, int extraLetters);
  // Lamp state: smoke and glow while the bar is full.
  void UpdateUI();
  // Wobbles the lamp as an arriving star knocks it.
  void ShakeLamp();
  // Whether the bar holds a full goal now.
  static bool BarFull();
  // The bar's goal now: ExtraWordTarget × ExtraWordSteps.
  static int BarGoal();
  // Claims a full bar: takes the goal off the count, pays the goal in coins
  // (tamper check first) and raises the goal up to step 4. Returns the coins
  // paid; 0 when the bar was not full or the check failed.
  static int ClaimBar();

  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void LoadLists();
  engine::Inspector::Token token_;
  bool lists_loaded_ = false;
};

// A progress bar of extra words: a count against a goal.
class ExtraProgress : public engine::Component {
 public:
  float target = 0.f;
  float _current = 0.f;
  float progress = 0.f;
  // Full width of the fill; the fill node's width follows progress × it.
  float maxWidth = 0.f;
  engine::Node* bar = nullptr;
  // Shown fill, moving towards progress.
  float shownFill = 0.f;
  static constexpr float kFillPerSec = 0.25f;

  void SetCurrent(float value);
  void Refresh();
  void awake() override;
  void update() override;

 private:
  void Draw();
};

// The in-level extra-word bar panel: count against the goal being filled.
class ExtraWordProgress : public engine::Component {
 public:
  static inline ExtraWordProgress* instance = nullptr;
  ExtraProgress* extraProgress = nullptr;
  engine::Text* progressText = nullptr;
  // This level's found / total extra words.
  engine::Text* levelText = nullptr;

  // Reads the bar's count and goal again.
  void Refresh();
  void awake() override;
  void start() override;
  void onDestroy() override;
};

}  // namespace quillo
