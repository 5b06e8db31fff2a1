#include "wordstack/game_manager.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "platform/settings.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "text/utf8.hpp"
#include "wordstack/game_controller.hpp"

namespace quillo::wordstack {
namespace {

// A save that could not be read is kept here for a look later, never lost.
constexpr const char* kRejectedSaveKey = "WordStackLevelRejected";

// A price of zero or less falls back to 50, so a hint never becomes free through a missing
// setting.
int hintCoin() {
  const int price = CurrencyHandler::GetHintCoin();
  return price > 0 ? price : 50;
}

int coinBalance() {
  return GameDataController::instance ? GameDataController::instance->coins.get() : 0;
}

}  // namespace

void GameManager_::awake() {
  instance = this;
  Initialise();
}

void GameManager_::onDestroy() {
  Save();
  if (instance == this) {
    instance = nullptr;
  }
}

void GameManager_::onPause(bool paused) {
  if (paused) {
    Save();
  }
}

void GameManager_::onQuit() {
  Save();
}

void GameManager_::freshState() {
  save_ = ModeSave{};
  save_.numCoins = startingCoins;
  // The counter is written with every save: a lost mode state keeps its progress.
  save_.lastLevelCompleted = std::max(0, CurrencyHandler::GetLastLevelCompletedWordStack());
  for (const HintInfo& h : hintInfos) {
    save_.hintAmounts[h.id] = h.startAmount;
  }
}

// The packs must already be loaded and numbered: saved words are looked up in them, and progress
// is limited to their highest level number.
void GameManager_::Initialise() {
  const std::string text = CurrencyHandler::GetWordStackLevels();
  if (text.empty()) {
    freshState();
    return;
  }
  ModeSaveLoad loaded = parseModeSave(text, [this](int n) -> const std::vector<std::string>* {
    LevelData* level = Level(n);
    return level ? &level->Words() : nullptr;
  });
  for (const std::string& p : loaded.problems) {
    spdlog::warn("[GameManager] saved state: {}", p);
  }
  // A save that was read only in part is copied too, before the next Save writes over the original
  // text.
  if (!loaded.problems.empty()) {
    platform::Settings::current().obscured().setString(kRejectedSaveKey, text);
  }
  if (!loaded.save) {
    spdlog::error(
        "[GameManager] the saved word-stack state cannot be read; it is kept under {} and the "
        "mode starts fresh",
        kRejectedSaveKey);
    freshState();
    return;
  }
  save_ = std::move(*loaded.save);
  // The larger of the two stored counters wins, within the levels that exist. A state at 7 and a
  // counter at 9 give 9 with 40 levels, but 8 if there are only 8.
  save_.lastLevelCompleted = std::clamp(
      std::max(save_.lastLevelCompleted, CurrencyHandler::GetLastLevelCompletedWordStack()), 0,
      NumLevels());
  for (const HintInfo& h : hintInfos) {
    // This fills in only hints the save does not know yet; a saved amount stays, even when it is
    // 0.
    save_.hintAmounts.try_emplace(h.id, h.startAmount);
  }
}

// The index is counted from the pack's first level: in a pack of levels 11 to 20, level 13 has
// index 2. Empty packs are passed over, and both outputs are left untouched when false is
// returned.
bool GameManager_::GetPackAndLevel(int levelNumber, int& packIndex, int& levelIndex) const {
  for (std::size_t i = 0; i < packInfos.size(); ++i) {
    const PackInfo& p = packInfos[i];
    if (p.ToLevelNumber >= levelNumber && levelNumber >= p.FromLevelNumber &&
        !p.LevelDatas.empty()) {
      packIndex = static_cast<int>(i);
      levelIndex = levelNumber - p.FromLevelNumber;
      return true;
    }
  }
  return false;
}

LevelData* GameManager_::Level(int levelNumber) {
  int p = 0, l = 0;
  if (!GetPackAndLevel(levelNumber, p, l)) {
    return nullptr;
  }
  auto& datas = packInfos[static_cast<std::size_t>(p)].LevelDatas;
  // The pack's number range alone does not prove that the level is there, so the index is also
  // checked against the data.
  return l < static_cast<int>(datas.size()) ? &datas[static_cast<std::size_t>(l)] : nullptr;
}

int GameManager_::NumLevels() const {
  int n = 0;
  for (const PackInfo& p : packInfos) {
    n = std::max(n, p.ToLevelNumber);
  }
  return n;
}

int GameManager_::LevelsDoneInPack(int packIndex) const {
  if (packIndex < 0 || packIndex >= static_cast<int>(packInfos.size())) {
    return 0;
  }
  const PackInfo& p = packInfos[static_cast<std::size_t>(packIndex)];
  // For a pack of ten levels starting at 11, progress of 13 gives 3, progress of 5 is raised to 0
  // and progress of 25 is cut to 10.
  return std::clamp(LastCompletedLevel() - p.FromLevelNumber + 1, 0,
                    static_cast<int>(p.LevelDatas.size()));
}

bool GameManager_::StartLevel(int levelNumber) {
  LevelData* level = Level(levelNumber);
  if (level == nullptr) {
    spdlog::warn("[GameManager] there is no level {}", levelNumber);
    return false;
  }
  if (IsLevelLocked(levelNumber)) {
    spdlog::info("[GameManager] level {} is locked", levelNumber);
    return false;
  }
  active_level_ = levelNumber;
  // The entry is created on first opening. The controller keeps its address, so the entry must not
  // be erased or moved while the level is in play.
  LevelSaveData& save = save_.levels[levelNumber];
  save.levelNumber = levelNumber;
  if (gameController) {
    gameController->SetupGame(*level, save);
  }
  Save();
  return true;
}

bool GameManager_::StartLevel(int packIndex, int levelIndex) {
  if (packIndex < 0 || packIndex >= static_cast<int>(packInfos.size())) {
    return false;
  }
  return StartLevel(packInfos[static_cast<std::size_t>(packIndex)].FromLevelNumber + levelIndex);
}

bool GameManager_::StartNextLevel() {
  return StartLevel(LastCompletedLevel() + 1);
}

LevelSaveData* GameManager_::ActiveLevelSaveData() {
  auto it = save_.levels.find(active_level_);
  return it == save_.levels.end() ? nullptr : &it->second;
}

// Progress moves only when the level is the next one in line, so a replay returns false and leaves
// the counter alone, though its board and hints are cleared all the same. The fields are emptied
// in place because the controller still points to this entry.
bool GameManager_::LevelCompleted(int levelNumber) {
  const bool first = levelNumber == save_.lastLevelCompleted + 1;
  if (first) {
    ++save_.lastLevelCompleted;
  }
  LevelSaveData& l = save_.levels[levelNumber];
  l.levelNumber = levelNumber;
  l.foundLevelWords.clear();
  l.letterHints.clear();
  l.tileHints.clear();
  l.boardData.reset();
  Save();
  if (onProgressChanged) {
    onProgressChanged();
  }
  return first;
}

int GameManager_::ExtraWordFound(const std::string& word) {
  LevelSaveData* l = ActiveLevelSaveData();
  // A word already in the set makes insert report false, so a repeat adds neither score nor count.
  if (l == nullptr || !l->foundExtraWords.insert(word).second) {
    return 0;
  }
  ++save_.extraWordsCounter;
  AddScore(static_cast<int>(text::codePointLength(word)));
  int credited = 0;
  // With an amount of 5, the fifth new word resets the counter and pays the reward. An amount of
  // zero or less is treated as 1, so each new word pays.
  if (save_.extraWordsCounter >= std::max(1, extraWordsAmount)) {
    save_.extraWordsCounter = 0;
    // Credited in the same frame as the counter's reset, so a kill cannot
    // pay it twice or lose it.
    if (CurrencyController::GrantCoins(extraWordsReward)) {
      credited = extraWordsReward;
    } else {
      spdlog::warn("[GameManager] the coin check failed; no extra-word prize");
    }
  }
  Save();
  return credited;
}

void GameManager_::AddScore(int letters) {
  CurrencyHandler::SetUserWordStackScore(CurrencyHandler::GetUserWordStackScore() + letters);
}

// With a base of 50, a letter hint costs 90, a tile hint 75 and any other 50. The half is
// whole-number division, so a base of 25 makes the tile hint 37.
int GameManager_::HintPrice(std::string_view hintId) {
  const int coin = hintCoin();
  if (hintId == HintInfo::kLetter) {
    return coin + 40;
  }
  if (hintId == HintInfo::kTile) {
    return coin + coin / 2;
  }
  return coin;
}

const HintInfo* GameManager_::hint(std::string_view id) const {
  for (const HintInfo& h : hintInfos) {
    if (h.id == id) {
      return &h;
    }
  }
  return nullptr;
}

int GameManager_::HintAmount(std::string_view hintId) const {
  auto it = save_.hintAmounts.find(std::string(hintId));
  return it == save_.hintAmounts.end() ? 0 : it->second;
}

void GameManager_::AddHint(std::string_view hintId, int amount) {
  // A negative amount takes hints away, but the stock never drops below 0.
  save_.hintAmounts[std::string(hintId)] = std::max(0, HintAmount(hintId) + amount);
  Save();
}

bool GameManager_::CanPayForHint(std::string_view hintId) const {
  return HintAmount(hintId) > 0 || coinBalance() >= HintPrice(hintId);
}

bool GameManager_::PayForHint(std::string_view hintId) {
  if (HintAmount(hintId) > 0) {
    // The test above proves that the entry exists and is at least 1, so the subtraction cannot go
    // negative.
    save_.hintAmounts[std::string(hintId)] -= 1;
    Save();
    return true;
  }
  if (!CurrencyController::SpendCoins(HintPrice(hintId))) {
    return false;
  }
  Save();
  return true;
}

bool GameManager_::UseHint(std::string_view hintId) {
  if (hint(hintId) == nullptr) {
    spdlog::warn("[GameManager] There is no hint with the given hint id: {}", hintId);
    return false;
  }
  if (!gameController) {
    return false;
  }
  // The same price is checked and charged; a dead board's shuffle is free.
  const bool free = hintId == HintInfo::kShuffle && gameController->ShuffleIsFree();
  if (!free && !CanPayForHint(hintId)) {
    gameController->OfferVideoHint(std::string(hintId));
    return false;
  }
  return gameController->ApplyHint(std::string(hintId));
}

void GameManager_::Save() {
  // The coins are written as a copy of the shared balance; Initialise does not feed them back into
  // it.
  save_.numCoins = coinBalance();
  CurrencyHandler::SetWordStackLevels(modeSaveToJson(save_).dump());
  // The completion counter is stored a second time outside the JSON, which lets freshState recover
  // progress when the text cannot be read.
  CurrencyHandler::SetLastLevelCompletedWordStack(save_.lastLevelCompleted);
}

}  // namespace quillo::wordstack
