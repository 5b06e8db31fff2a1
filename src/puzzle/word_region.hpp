#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "engine/inspector.hpp"
#include "levels/game_level.hpp"
#include "puzzle/board_layout.hpp"

namespace quillo {

class LineWord;
class TextPreview;

// The board: one row per board word, sized and placed to fit the board's
// rectangle (its node's rect), and the place where a spelled word is checked.
// Built once per level by Load.
class WordRegion : public engine::Component {
 public:
  static inline WordRegion* instance = nullptr;

  std::vector<LineWord*> lines;
  std::vector<std::string> validWords;
  GameLevel gameLevel;
  int numWords = 0;
  int numCol = 0;
  int numRow = 0;
  float cellSize = 0.f;
  bool hasLongLine = false;
  float maxXLine0 = 0.f;
  float maxXLine1 = 0.f;
  int numLetters = 0;
  TextPreview* textPreview = nullptr;

  void awake() override;
  void onDestroy() override;

  // Builds and places every row of the level. Returns false (nothing built)
  // for a level without board words.
  bool Load(const GameLevel& level);
  // Takes the word spelled on the wheel when the finger is lifted.
  void CheckAnswer(const std::string& checkWord);
  // The hint button.
  void HintClick();

  // In-level progress of the frontier level: one "1"/"0" text per row.
  void SaveLevelProgress() const;
  static std::vector<std::string> GetLevelProgress();
  static bool CheckLevelProgress(const std::vector<std::string>& progress,
                                 const std::vector<std::string>& answers);
  static void ClearLevelProgress();

  const BoardLayout& layout() const { return layout_; }
  // The last word handed over by the wheel, and how many were.
  const std::string& lastReleasedWord() const { return last_released_; }
  int releasedCount() const { return released_count_; }

 private:
  void Clear();

  BoardLayout layout_;
  std::string last_released_;
  int released_count_ = 0;
  engine::Inspector::Token token_;
};

}  // namespace quillo
