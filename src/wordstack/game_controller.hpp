#pragma once

#include <string>
#include <vector>

#include "engine/component.hpp"
#include "wordstack/board_ops.hpp"
#include "wordstack/level_data.hpp"
#include "wordstack/mode_save.hpp"
#include "wordstack/worker_behaviour.hpp"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace quillo::wordstack {

class GameManager_;
class GridHandler;
class WordList;
class LevelCompletePanel;

// Plays one level: sets it up, asks for its board, keeps the words that can be
// read on it, judges every selected word, removes found words, applies the
// hints and finishes the level.
class GameController_ : public engine::Component {
 public:
  enum class Judgement { None, Found, AlreadyFound, Extra, ExtraAgain, Invalid };

  static inline GameController_* instance = nullptr;

  GameManager_* manager = nullptr;
  GridHandler* grid = nullptr;
  WordList* wordList = nullptr;
  LevelCompletePanel* completePanel = nullptr;
  engine::Text* levelLabel = nullptr;
  engine::Text* hintLabel = nullptr;
  engine::Text* hintLabel2 = nullptr;
  engine::Text* selectedWordLabel = nullptr;
  engine::Text* toastLabel = nullptr;
  engine::Text* extraCountLabel = nullptr;
  engine::Node* makingBoard = nullptr;  // shown while a board is being made
  engine::Text* shufflePriceLabel = nullptr;
  engine::Node* gameScreen = nullptr;
  engine::Node* homeScreen = nullptr;
  std::function<void()> onHome;  // the home screen redraws when shown

  void awake() override;
  void onDestroy() override;
  void update() override;

  void SetupGame(LevelData& level, LevelSaveData& save);
  void OnWordSelected(const std::string& dragged, const std::vector<CellPos>& dragged_cells);

  // Hints: true when applied (shuffle: when its new board has been asked for).
  bool ShuffleBoard();
  bool ShowLetterHint();
  bool ShowTileHint();
  bool ApplyHint(const std::string& hintId);
  void OfferVideoHint(const std::string& hintId);
  void NextLevel();
  void ShowHome();
  void ShowGame();

  bool BoardPending() const { return board_job_.pending(); }
  bool ShufflePending() const { return shuffle_job_.pending() || pending_shuffle_.has_value(); }
  // No word left on the board can be read: the shuffle is free.
  bool ShuffleIsFree() const;
  bool OnGameScreen() const;
  const std::vector<SelectableWord>& Selectable() const { return selectable_; }
  Judgement LastJudgement() const { return last_judgement_; }
  const std::string& LastWord() const { return last_word_; }
  // Counts judged words (the driver tells a drag that selected nothing).
  int Judged() const { return judged_; }
  int LevelNumber() const { return level_ ? level_->levelNumber : 0; }
  LevelData* Level() const { return level_; }
  LevelSaveData* Save() const { return save_; }
  void Toast(const std::string& logical);

 private:
  void setBoard(BoardData board);
  void refreshSelectable();
  void restoreTileHints();
  void refreshLabels();
  void showShuffleOffer();
  void completeLevel();
  std::vector<std::string> unfoundWords() const;

  LevelData* level_ = nullptr;
  LevelSaveData* save_ = nullptr;
  std::vector<SelectableWord> selectable_;
  WorkerHandle board_job_;
  WorkerHandle shuffle_job_;
  std::optional<BoardData> pending_shuffle_;
  bool free_shuffle_ = false;  // the shuffle under way was asked for on a dead board
  bool told_dead_ = false;
  Judgement last_judgement_ = Judgement::None;
  std::string last_word_;
  int judged_ = 0;
  double toast_left_ = 0.0;
};

const char* judgementName(GameController_::Judgement j);

}  // namespace quillo::wordstack
