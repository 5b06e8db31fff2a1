#include "wordstack/game_controller.hpp"

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>

#include "ads/interstitials.hpp"
#include "ads/rewarded_videos.hpp"
#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/random.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "text/digits.hpp"
#include "text/utf8.hpp"
#include "wordstack/board_creator.hpp"
#include "wordstack/game_manager.hpp"
#include "wordstack/grid_handler.hpp"
#include "wordstack/level_complete_panel.hpp"
#include "wordstack/word_list.hpp"

namespace quillo::wordstack {
namespace {

constexpr double kToastSec = 1.8;
// The panel waits for the last word's tiles to settle.
constexpr double kPanelDelaySec = 0.6;

// Boards come from the game's one random source, so a run started with the
// same seed and script makes the same boards (0 would mean the clock).
std::uint64_t boardSeed() {
  const std::uint64_t seed = engine::Random::shared().next();
  return seed == 0 ? 1 : seed;
}

void setLabel(engine::Text* t, const std::string& logical) {
  if (t) {
    setPersianText(*t, logical);
  }
}

}  // namespace

// The switch has no default case, so a compiler that checks enum switches can report a judgement
// added without a name. None leaves the switch and takes the final return.
const char* judgementName(GameController_::Judgement j) {
  switch (j) {
    case GameController_::Judgement::Found:
      return "found";
    case GameController_::Judgement::AlreadyFound:
      return "already_found";
    case GameController_::Judgement::Extra:
      return "extra";
    case GameController_::Judgement::ExtraAgain:
      return "extra_again";
    case GameController_::Judgement::Invalid:
      return "invalid";
    case GameController_::Judgement::None:
      break;
  }
  return "none";
}

// Both callbacks capture this, so the grid must not call them once this component is gone. Without
// a grid no word reaches OnWordSelected from a drag.
void GameController_::awake() {
  instance = this;
  if (grid) {
    grid->OnWordSelected = [this](const std::string& w, const std::vector<CellPos>& cells) {
      OnWordSelected(w, cells);
    };
    grid->OnSelectedWordChanged = [this](const std::string& w) { setLabel(selectedWordLabel, w); };
  }
}

// The job callbacks capture this, so both jobs are cancelled before the object goes away. The
// instance is cleared only if it is still this one, which leaves a newer controller registered.
void GameController_::onDestroy() {
  board_job_.cancel();
  shuffle_job_.cancel();
  if (instance == this) {
    instance = nullptr;
  }
}

bool GameController_::OnGameScreen() const {
  return gameScreen && gameScreen->activeSelf();
}

void GameController_::ShowHome() {
  board_job_.cancel();
  shuffle_job_.cancel();
  pending_shuffle_.reset();
  free_shuffle_ = false;
  if (completePanel) {
    completePanel->Hide();
  }
  if (gameScreen) {
    gameScreen->setActive(false);
  }
  if (homeScreen) {
    homeScreen->setActive(true);
  }
  if (onHome) {
    onHome();
  }
}

void GameController_::ShowGame() {
  if (homeScreen) {
    homeScreen->setActive(false);
  }
  if (gameScreen) {
    gameScreen->setActive(true);
  }
}

void GameController_::Toast(const std::string& logical) {
  if (!toastLabel) {
    return;
  }
  setLabel(toastLabel, logical);
  if (engine::Node* box = toastLabel->node().parent()) {
    box->setActive(true);
  }
  // A new toast restarts the full 1.8 seconds, even when an earlier one is still on show.
  toast_left_ = kToastSec;
}

void GameController_::update() {
  if (toast_left_ > 0.0) {
    toast_left_ -= engine::App::get().time().deltaTime;
    if (toast_left_ <= 0.0 && toastLabel && toastLabel->node().parent()) {
      toastLabel->node().parent()->setActive(false);
    }
  }
  if (makingBoard) {
    const bool making = board_job_.pending();
    if (makingBoard->activeSelf() != making) {
      makingBoard->setActive(making);
    }
  }
  // A shuffled board is swapped in, and paid for, once every tile has landed.
  if (pending_shuffle_ && grid && !grid->IsMoving()) {
    BoardData next = std::move(*pending_shuffle_);
    pending_shuffle_.reset();
    if (std::exchange(free_shuffle_, false)) {
      spdlog::info("[GameController] a free shuffle for a board with no readable word");
      setBoard(std::move(next));
      Sound::Effect(Sound::Others::hint_used);
      refreshLabels();
    } else if (manager && manager->PayForHint(HintInfo::kShuffle)) {
      setBoard(std::move(next));
      Sound::Effect(Sound::Others::hint_used);
      refreshLabels();
    } else {
      Toast("سکه برای جابه‌جایی کافی نیست.");
    }
  }
}

std::vector<std::string> GameController_::unfoundWords() const {
  std::vector<std::string> out;
  if (!level_ || !save_) {
    return out;
  }
  for (const auto& w : level_->Words()) {
    if (save_->foundLevelWords.count(w) == 0) {
      out.push_back(w);
    }
  }
  return out;
}

void GameController_::SetupGame(LevelData& level, LevelSaveData& save) {
  board_job_.cancel();
  shuffle_job_.cancel();
  pending_shuffle_.reset();
  free_shuffle_ = false;
  told_dead_ = false;
  level_ = &level;
  save_ = &save;
  // The next level change finds an interstitial loaded.
  ads::Interstitials::CacheAhead();
  last_judgement_ = Judgement::None;
  last_word_.clear();
  ShowGame();
  setLabel(levelLabel, "مرحله " + text::displayNumber(level.levelNumber));
  setLabel(hintLabel, level.Hint());
  setLabel(hintLabel2, level.Hint());
  setLabel(selectedWordLabel, "");
  if (grid) {
    grid->Clear();
  }
  if (completePanel) {
    completePanel->Hide();
  }
  if (wordList) {
    wordList->Layout(level, save);
  }
  selectable_.clear();
  refreshLabels();
  if (save.boardData) {
    refreshSelectable();
    if (grid) {
      grid->Build(&*save.boardData);
    }
    restoreTileHints();
    return;
  }
  const BoardSize size = preferredBoardSize(level);
  board_job_ = BoardCreator::CreateBoardAsync(
      unfoundWords(), size.rows, size.cols, boardSeed(),
      [this](std::optional<BoardData> board) {
        if (!board) {
          spdlog::error("[GameController] no board could be made for level {}", LevelNumber());
          Toast("جدول این مرحله ساخته نشد؛ دوباره وارد مرحله شوید.");
          return;
        }
        setBoard(std::move(*board));
      },
      &node());
  if (makingBoard) {
    makingBoard->setActive(board_job_.pending());
  }
}

// The order matters: the board is stored first because refreshSelectable and the grid read it from
// the save, and hints are drawn last because they need both the readable words and the new tiles.
void GameController_::setBoard(BoardData board) {
  if (!save_) {
    return;
  }
  save_->boardData = std::move(board);
  refreshSelectable();
  if (grid) {
    grid->Build(&*save_->boardData);
  }
  restoreTileHints();
  if (manager) {
    manager->Save();
  }
}

void GameController_::refreshSelectable() {
  selectable_.clear();
  if (save_ && save_->boardData) {
    selectable_ = findSelectableWords(*save_->boardData, unfoundWords());
  }
  showShuffleOffer();
}

bool GameController_::ShuffleIsFree() const {
  return save_ && save_->boardData && level_ &&
         save_->foundLevelWords.size() < level_->Words().size() &&
         isDeadBoard(*save_->boardData, unfoundWords());
}

void GameController_::showShuffleOffer() {
  const bool free = ShuffleIsFree();
  if (shufflePriceLabel) {
    setLabel(shufflePriceLabel,
             free ? "رایگان" : text::displayNumber(GameManager_::HintPrice(HintInfo::kShuffle)));
  }
  // Said once each time a board dies, also when a dead board is restored.
  if (free && !told_dead_) {
    Toast(
        "هیچ واژه‌ای در جدول خواندنی نیست؛ جابه‌جایی این "
        "بار "
        "رایگان "
        "است.");
  }
  told_dead_ = free;
}

// A tile hint is stored as the index of the last letter shown, so a value of 1 marks letters 0 and
// 1. A word that cannot be read on the present board gets no marks, but its entry stays in the
// save for a later board. An empty set still goes to the grid and clears old marks.
void GameController_::restoreTileHints() {
  std::set<std::pair<int, int>> marks;
  if (save_) {
    for (const SelectableWord& w : selectable_) {
      auto it = save_->tileHints.find(w.word);
      if (it == save_->tileHints.end()) {
        continue;
      }
      for (int i = 0; i <= it->second && i < w.length; ++i) {
        const CellPos p = w.cellOfLetter(i);
        marks.insert({p.row, p.col});
      }
    }
  }
  if (grid) {
    grid->ShowHint(marks);
  }
}

void GameController_::refreshLabels() {
  if (extraCountLabel && manager) {
    setLabel(extraCountLabel,
             "واژه‌ی اضافه: " +
                 text::countOf(manager->ExtraWordsCounter(), manager->extraWordsAmount));
  }
  if (wordList) {
    wordList->Refresh();
  }
}

void GameController_::OnWordSelected(const std::string& dragged,
                                     const std::vector<CellPos>& dragged_cells) {
  if (!level_ || !save_ || !save_->boardData || !manager) {
    return;
  }
  // A straight selection reads the same word from either end: a Persian reader
  // starts a word laid backwards at its right end. The drag's own order wins
  // when both readings are words.
  std::string word = dragged;
  std::vector<CellPos> cells = dragged_cells;
  if (cells.size() > 1) {
    std::vector<CellPos> back(cells.rbegin(), cells.rend());
    const std::string other = wordAt(*save_->boardData, back);
    auto known = [this](const std::string& w) {
      return level_->IsWordInLevel(w) ||
             (text::codePointLength(w) >= 3 && manager->ExtraWords.count(w) > 0);
    };
    const bool unfound_other =
        level_->IsWordInLevel(other) && save_->foundLevelWords.count(other) == 0;
    const bool unfound_word =
        level_->IsWordInLevel(word) && save_->foundLevelWords.count(word) == 0;
    if ((unfound_other && !unfound_word) || (!known(word) && known(other))) {
      word = other;
      cells = std::move(back);
    }
  }
  last_word_ = word;
  ++judged_;
  if (level_->IsWordInLevel(word) && save_->foundLevelWords.count(word) == 0) {
    last_judgement_ = Judgement::Found;
    save_->foundLevelWords.insert(word);
    if (level_->levelNumber == manager->LastCompletedLevel() + 1) {
      GameManager_::AddScore(static_cast<int>(text::codePointLength(word)));
    }
    if (grid) {
      grid->NotifyWordFound(cells);
    }
    const Removal removal = removeWord(*save_->boardData, cells);
    if (grid) {
      grid->PlayRemoval(cells, removal, word);
    }
    // The positions moved: hints must aim at where the words are now.
    refreshSelectable();
    restoreTileHints();
    Sound::Effect(Sound::Others::word_correct);
    manager->Save();
    refreshLabels();
    if (save_->foundLevelWords.size() >= level_->Words().size()) {
      completeLevel();
    }
    return;
  }
  if (level_->IsWordInLevel(word)) {
    last_judgement_ = Judgement::AlreadyFound;
    if (grid) {
      grid->NotifyWordAlreadyFound(cells);
    }
    Toast("این واژه را پیش‌تر یافته‌اید.");
    Sound::Effect(Sound::Others::word_already_found);
    return;
  }
  if (text::codePointLength(word) >= 3 && manager->ExtraWords.count(word) > 0) {
    if (save_->foundExtraWords.count(word) == 0) {
      last_judgement_ = Judgement::Extra;
      const int credited = manager->ExtraWordFound(word);
      if (grid) {
        grid->NotifyWordFound(cells);
      }
      Toast(credited > 0
                ? "واژه‌ی اضافه! " + text::displayNumber(credited) + " سکه جایزه"
                : "واژه‌ی اضافه!");
      Sound::Effect(Sound::Others::word_extra);
      refreshLabels();
    } else {
      last_judgement_ = Judgement::ExtraAgain;
      if (grid) {
        grid->NotifyWordAlreadyFound(cells);
      }
      Toast("این واژه‌ی اضافه را پیش‌تر یافته‌اید.");
      Sound::Effect(Sound::Others::word_already_found);
    }
    return;
  }
  last_judgement_ = Judgement::Invalid;
  if (grid) {
    grid->NotifyWordNotValid(cells);
  }
  Sound::Effect(Sound::Others::word_invalid);
}

// LevelCompleted empties the save that save_ points to, including its board, so later drags are
// ignored by OnWordSelected until a level is set up again. A waiting shuffle is dropped first, or
// update would put a board back into the finished level and charge for it.
void GameController_::completeLevel() {
  const int n = level_->levelNumber;
  shuffle_job_.cancel();
  pending_shuffle_.reset();
  const bool first = manager->LevelCompleted(n);
  int pack = 0, index = 0;
  manager->GetPackAndLevel(n, pack, index);
  const PackInfo& info = manager->packInfos[static_cast<std::size_t>(pack)];
  const int size = static_cast<int>(info.LevelDatas.size());
  int prize = 0;
  // The pack prize needs a first completion of the pack's last level, so replaying that level pays
  // nothing. It is three times the shuffle price: a price of 50 gives 150 coins.
  if (first && n == info.ToLevelNumber) {
    // Paid with the completion in one frame: a kill cannot pay it twice.
    const int amount = 3 * GameManager_::HintPrice(HintInfo::kShuffle);
    if (CurrencyController::GrantCoins(amount)) {
      prize = amount;
    } else {
      spdlog::warn("[GameManager] the coin check failed; no pack prize");
    }
  }
  const int done = manager->LevelsDoneInPack(pack);
  // The values are captured by copy, so the panel shows the state at completion even if progress
  // or packs change during the delay.
  invoke(
      [this, n, first, done, size, prize, name = info.displayName] {
        if (completePanel) {
          completePanel->Show(n, first, done, size, prize, name);
        }
      },
      kPanelDelaySec);
}

bool GameController_::ShuffleBoard() {
  if (!save_ || !save_->boardData || board_job_.pending() || ShufflePending()) {
    return false;
  }
  std::vector<std::string> words = unfoundWords();
  if (words.empty()) {
    return false;
  }
  free_shuffle_ = ShuffleIsFree();
  const BoardData& now = *save_->boardData;
  shuffle_job_ = BoardCreator::CreateBoardAsync(
      std::move(words), now.rows, now.cols, boardSeed(),
      [this](std::optional<BoardData> board) {
        if (!board) {
          // The board stays as it is and nothing is charged.
          spdlog::warn("[GameController] the shuffled board could not be made");
          Toast("جابه‌جایی نشد؛ سکه‌ای کم نشد.");
          return;
        }
        pending_shuffle_ = std::move(*board);
      },
      &node());
  return shuffle_job_.pending();
}

// Changes only the save: ApplyHint takes the payment and then refreshes the labels, so calling
// this directly gives an unpaid hint that is not yet drawn.
bool GameController_::ShowLetterHint() {
  if (!save_ || !level_ || save_->foundLevelWords.size() >= level_->Words().size()) {
    return false;
  }
  auto pick = selectHint(selectable_, save_->letterHints);
  if (!pick) {
    return false;
  }
  save_->letterHints[pick->word] = pick->index;
  return true;
}

bool GameController_::ShowTileHint() {
  if (!save_ || !level_ || save_->foundLevelWords.size() >= level_->Words().size()) {
    return false;
  }
  auto pick = selectHint(selectable_, save_->tileHints);
  if (!pick) {
    return false;
  }
  save_->tileHints[pick->word] = pick->index;
  restoreTileHints();
  return true;
}

bool GameController_::ApplyHint(const std::string& hintId) {
  if (!manager) {
    return false;
  }
  if (hintId == HintInfo::kShuffle) {
    // Charged when its board arrives and is swapped in.
    const bool started = ShuffleBoard();
    if (!started) {
      Toast("اکنون جابه‌جایی ممکن نیست.");
    }
    return started;
  }
  if (!save_) {
    return false;
  }
  // The whole table is copied so that a hint which turns out unpayable can be undone exactly. Here
  // an id other than the letter one is handled as a tile hint, with the shuffle already dealt with
  // above.
  auto& table = hintId == HintInfo::kLetter ? save_->letterHints : save_->tileHints;
  auto before = table;
  const bool applied = hintId == HintInfo::kLetter ? ShowLetterHint() : ShowTileHint();
  if (!applied) {
    Toast("راهنمایی تازه‌ای برای این جدول نمانده است.");
    return false;
  }
  if (!manager->PayForHint(hintId)) {
    table = std::move(before);
    // ShowTileHint has already drawn its mark, so the marks are drawn again from the restored
    // table.
    restoreTileHints();
    return false;
  }
  Sound::Effect(Sound::Others::hint_used);
  manager->Save();
  refreshLabels();
  return true;
}

void GameController_::OfferVideoHint(const std::string& hintId) {
  DialogController* dialogs = DialogController::instance;
  if (!ads::RewardedVideos::IsLoaded(ads::kHintPlacement) || !dialogs) {
    Toast("سکه‌ی کافی ندارید.");
    return;
  }
  // Offered first, never started unasked.
  const int level = LevelNumber();
  dialogs->ShowYesNoDialog(
      "راهنمایی با ویدیو",
      "سکه‌ی کافی برای این راهنمایی ندارید. یک ویدیوی کوتاه می‌بینید "
      "تا "
      "آن "
      "را "
      "رایگان "
      "بگیرید؟",
      [hintId, level] {
        ads::RewardedVideos::Show(ads::kHintPlacement, [hintId, level] {
          GameController_* c = GameController_::instance;
          GameManager_* m = GameManager_::instance;
          // The hint is for the level that asked; one left meanwhile gets nothing.
          if (!c || !m || !c->OnGameScreen() || c->LevelNumber() != level) {
            spdlog::info(
                "[GameController] the video hint for level {} is dropped: that level is "
                "no longer played",
                level);
            return;
          }
          m->AddHint(hintId, 1);
          m->UseHint(hintId);
        });
      },
      nullptr, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

void GameController_::NextLevel() {
  // Between two levels: a moment for an interstitial (paced, never over a dialog).
  ads::Interstitials::OfferMoment();
  const int n = LevelNumber();
  // Level is asked first so that running past the last level does not log StartLevel's warning.
  // With no level set up, LevelNumber is 0 and this opens level 1.
  if (manager && manager->Level(n + 1) && manager->StartLevel(n + 1)) {
    return;
  }
  ShowHome();
  Toast("همه‌ی مرحله‌ها را تمام کرده‌اید!");
}

}  // namespace quillo::wordstack
