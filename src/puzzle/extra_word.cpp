#include "puzzle/extra_word.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/display_options.hpp"
#include "engine/node.hpp"
#include "engine/path.hpp"
#include "engine/tween.hpp"
#include "engine/ui/text.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/prefs.hpp"
#include "puzzle/answer_check.hpp"
#include "puzzle/star_slide_controller.hpp"
#include "puzzle/text_preview.hpp"
#include "text/digits.hpp"
#include "text/utf8.hpp"

namespace quillo {
namespace {

bool contains(const std::vector<std::string>& list, const std::string& word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

int letters(const std::string& word) {
  return static_cast<int>(text::codePointLength(word));
}

}  // namespace

void ExtraWord::awake() {
  instance = this;
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    GameDataController* g = GameDataController::instance;
    state["extra"] = {{"found", levelFindedextraWords},
                      {"level_total", levelExtraWordsNumber},
                      {"bar", g ? g->curExtraWordProgress.get() : 0},
                      {"goal", BarGoal()},
                      {"lamp", lampGlowOn}};
  });
}

void ExtraWord::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

// The global list is keyed without the level, so a word found in one level of a sub-world counts
// as a repeat in its others.
void ExtraWord::LoadLists() {
  world = GameState::currentWorld;
  subWorld = GameState::currentSubWorld;
  level = GameState::currentLevel;
  levelFindedextraWords = Prefs::GetLevelFindedExtraWords(world, subWorld, level);
  globalExtraWords = Prefs::GetGlobalExtraWords(world, subWorld);
  lists_loaded_ = true;
}

void ExtraWord::start() {
  for (engine::Node* n : {extraWordFx, genieLampSmokeFx, star, existMessage}) {
    if (n) {
      n->setActive(false);
    }
  }
  lampGlowOn = false;
  // The economy's start routine: a profile without a step yet gets step 1 and
  // the first goal before the bar is read.
  invoke(
      "EconomyStart",
      [this] {
        CurrencyHandler::RunStartRoutine();
        UpdateUI();
      },
      0.0);
  LoadLists();
  // Shown at once with the present values; the routine above may change the goal and refreshes
  // again.
  UpdateUI();
}

void ExtraWord::SetThisLevelExtraWords(const GameLevel& l) {
  gameLevel = l;
  LoadLists();
  std::vector<std::string> stored = Prefs::GetLevelExtraWords(world, subWorld, level);
  const std::vector<std::string> answers = l.AnswerList();
  const std::vector<std::string> valid = l.ValidWordList();
  // A list stored from an older version of the level (a word it no longer
  // accepts as extra) is built again from the level as it is now.
  for (const std::string& w : stored) {
    if (!contains(valid, w) || contains(answers, w)) {
      spdlog::warn("extra words: the stored list of level {} no longer fits it; built again",
                   level + 1);
      stored.clear();
      break;
    }
  }
  // The list is built once and then kept: the build leaves out words in the global list, so
  // building again after some finds would drop them and shrink the level's total.
  if (stored.empty()) {
    std::vector<std::string> built;
    for (const std::string& w : valid) {
      if (!contains(answers, w) && !contains(globalExtraWords, w) && !contains(built, w)) {
        built.push_back(w);
      }
    }
    // An empty list is written only to replace a stored one that no longer fits.
    if (!built.empty() || !Prefs::GetLevelExtraWords(world, subWorld, level).empty()) {
      Prefs::SetLevelExtraWords(world, subWorld, level, built);
    }
  }
  levelExtraWords = Prefs::GetLevelExtraWords(world, subWorld, level);
  levelExtraWordsNumber = static_cast<int>(levelExtraWords.size());
}

int ExtraWord::LevelWordsNumber() const {
  return static_cast<int>(gameLevel.AnswerList().size());
}

// The level's full score in letters, the same unit ProcessWorld hands to the star slider for each
// find.
int ExtraWord::LevelCellsNumHasPoint() const {
  int board = 0;
  for (const std::string& w : gameLevel.AnswerList()) {
    board += letters(w);
  }
  int extra = 0;
  for (const std::string& w : levelExtraWords) {
    extra += letters(w);
  }
  return FullScore(board, extra);
}

// A board of 20 letters with 12 extra letters gives 32; with 50 extra it gives 40.
int ExtraWord::FullScore(int boardLetters, int extraLetters) {
  // Late wheels spell a hundred accepted words or more; counting all of them
  // would leave three stars out of reach. Extra words count up to as many
  // letters as the board has, so the board alone earns a star and extra finds
  // earn the rest.
  return boardLetters + std::min(extraLetters, boardLetters);
}

// A goal of zero counts as no bar at all, not as a full one.
bool ExtraWord::BarFull() {
  GameDataController* g = GameDataController::instance;
  const int goal = BarGoal();
  return g && goal > 0 && g->curExtraWordProgress.get() >= goal;
}

// With a target of 5, steps 0 and 1 ask for 5 and step 3 asks for 15.
int ExtraWord::BarGoal() {
  // A step of 0 (the start routine has not run yet) still asks for one goal.
  return CurrencyHandler::GetExtraWordTarget() * std::max(CurrencyHandler::GetExtraWordStep(), 1);
}

int ExtraWord::ClaimBar() {
  GameDataController* g = GameDataController::instance;
  const int goal = BarGoal();
  if (g == nullptr || goal <= 0 || g->curExtraWordProgress.get() < goal) {
    return 0;
  }
  // Surplus carries over: 12 points against a goal of 10 leave 2 for the next bar.
  g->curExtraWordProgress = g->curExtraWordProgress.get() - goal;
  g->Save();
  // A failed check keeps the reduced count and pays nothing.
  if (!CurrencyController::GrantCoins(goal)) {
    return 0;
  }
  // The step stops at 4. It rises after the payment, and goal was read before, so the coins match
  // the bar just emptied.
  if (CurrencyHandler::GetExtraWordStep() + 1 <= 4) {
    CurrencyHandler::SetExtraWordStep(CurrencyHandler::GetExtraWordStep() + 1);
  }
  g->Save();
  if (instance) {
    instance->UpdateUI();
  }
  return goal;
}

void ExtraWord::UpdateUI() {
  lampGlowOn = BarFull();
  if (genieLampSmokeFx) {
    genieLampSmokeFx->setActive(lampGlowOn);
  }
  if (ExtraWordProgress::instance) {
    ExtraWordProgress::instance->Refresh();
  }
}

// Expects a word already judged to be an extra; the one thing tested here is whether it was found
// before.
void ExtraWord::ProcessWorld(const std::string& word) {
  if (!lists_loaded_) {
    LoadLists();
  }
  if (contains(globalExtraWords, word)) {
    if (existMessage) {
      // Hidden first so that its animation plays again.
      existMessage->setActive(false);
      existMessage->setActive(true);
      // Restarts the 1.5 seconds, so the timer of an earlier repeat cannot hide this message
      // early.
      cancelInvoke("HideExist");
      invoke(
          "HideExist", [this] { existMessage->setActive(false); }, 1.5);
    }
    Sound::Effect(Sound::Others::TwiceExtra);
    if (textPreview) {
      textPreview->SetExistColor();
    }
    // A repeat ends here, with no point, score or star.
    return;
  }
  if (star && beginPoint && endPoint && node().isLive()) {
    const engine::Vec2 begin = beginPoint->worldPosition();
    const engine::Vec2 end = endPoint->worldPosition();
    const engine::Vec2 d{end.x - begin.x, end.y - begin.y};
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // From (0, 0) to (100, 0) the middle (50, 0) moves by 40 to (50, 40).
    engine::Vec2 mid{(begin.x + end.x) / 2.f, (begin.y + end.y) / 2.f};
    if (len > 0.f) {
      // Sideways by 0.4 of the flight's length, so the star arcs.
      mid.x += -d.y / len * 0.4f * len;
      mid.y += d.x / len * 0.4f * len;
    }
    star->setActive(true);
    star->setWorldPosition(begin);
    star->rect.localScale = {1.f, 1.f};
    auto& tw = engine::Tweener::of(*star);
    // One star node serves every flight, so one still in the air is dropped before the next
    // starts.
    tw.cancelAll();
    tw.moveAlong(engine::Path::curved({begin, mid, end}), kStarFlySec, engine::MoveSpace::World)
        .onComplete([this] {
          UpdateUI();
          ShakeLamp();
          if (star) {
            star->setActive(false);
          }
          if (extraWordFx) {
            engine::Inspector::shared().note("effects", "extraWordFx");
            extraWordFx->setActive(true);
            invoke(
                "HideBurst", [this] { extraWordFx->setActive(false); }, 5.0);
          }
        });
    tw.scaleTo(0.4f, kStarFlySec);
  }
  // Outside the star block and without waiting for the landing, so the find is saved even when no
  // star flies.
  AddNewExtraWord(word);
  Sound::Effect(Sound::Others::ExtraMatch);
  if (textPreview) {
    textPreview->SetAnswerColor();
  }
  if (StarSlideController::instance) {
    StarSlideController::instance->ExtraWordUpdateScore(letters(word));
  }
  if (AnswerCheck::instance) {
    AnswerCheck::instance->ResetAdsPeriodTime();
  }
  UpdateUI();
}

int ExtraWord::LevelFoundExtraCount() const {
  const std::vector<std::string> answers = gameLevel.AnswerList();
  int n = 0;
  // A saved find that is an answer of this level is left out, so the count speaks of extras alone.
  for (const std::string& w : levelFindedextraWords) {
    n += contains(answers, w) ? 0 : 1;
  }
  return n;
}

std::string ExtraWord::LevelCountText() const {
  return "این مرحله: " + text::countOf(LevelFoundExtraCount(), levelExtraWordsNumber);
}

void ExtraWord::ShakeLamp() {
  if (!extraWordLamp || !extraWordLamp->isLive() || engine::DisplayOptions::reducedMotion) {
    return;
  }
  engine::Inspector::shared().note("effects", "ShakeLamp");
  // A quick wobble either way and back to rest, as a lamp knocked by the star.
  auto& tw = engine::Tweener::of(*extraWordLamp);
  // A second hit during the wobble starts over from upright; without the reset it would take the
  // tilt as its start.
  tw.cancelAll();
  extraWordLamp->rect.rotation = 0.f;
  tw.rotateTo(-14.f, 0.08).onComplete([lamp = extraWordLamp] {
    engine::Tweener::of(*lamp).rotateTo(12.f, 0.12).onComplete([lamp] {
      engine::Tweener::of(*lamp).rotateTo(-6.f, 0.1).onComplete(
          [lamp] { engine::Tweener::of(*lamp).rotateTo(0.f, 0.08); });
    });
  });
}

void ExtraWord::AddNewExtraWord(const std::string& word) {
  if (!contains(levelFindedextraWords, word)) {
    levelFindedextraWords.push_back(word);
    Prefs::SetLevelFindedExtraWords(world, subWorld, level, levelFindedextraWords);
  }
  // Appended with no duplicate test, since ProcessWorld has turned away words the list holds.
  globalExtraWords.push_back(word);
  Prefs::SetGlobalExtraWords(world, subWorld, globalExtraWords);
  Prefs::setTotalExtraAdded(Prefs::totalExtraAdded() + 1);
  if (GameDataController* g = GameDataController::instance) {
    // One point for each word, whatever its length.
    g->curExtraWordProgress = g->curExtraWordProgress.get() + 1;
    g->Save();
  }
}

// ---- Bars ----

void ExtraProgress::awake() {
  // Draw overwrites this width, so the full one is taken first, and only when none was given.
  if (bar && maxWidth <= 0.f) {
    maxWidth = bar->rect.sizeDelta.x;
  }
  shownFill = 0.f;
  Draw();
}

void ExtraProgress::SetCurrent(float value) {
  _current = value;
  Refresh();
}

void ExtraProgress::Refresh() {
  // Avoids a division by zero and keeps the last progress.
  if (target == 0.f) {
    return;
  }
  progress = std::clamp(_current / target, 0.f, 1.f);
}

void ExtraProgress::update() {
  const float step = kFillPerSec * static_cast<float>(engine::App::get().time().deltaTime);
  // Exact comparison works because the step below lands on progress itself.
  if (shownFill == progress) {
    return;
  }
  // The last stretch snaps, so the fill cannot swing around its goal: at 0.95 with a step of 0.1
  // it goes to 1, not 1.05.
  shownFill = std::abs(progress - shownFill) <= step
                  ? progress
                  : shownFill + (progress > shownFill ? step : -step);
  Draw();
}

void ExtraProgress::Draw() {
  if (bar) {
    bar->rect.sizeDelta.x = maxWidth * shownFill;
  }
}

void ExtraWordProgress::awake() {
  instance = this;
}

void ExtraWordProgress::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void ExtraWordProgress::start() {
  Refresh();
}

void ExtraWordProgress::Refresh() {
  GameDataController* g = GameDataController::instance;
  const int current = g ? g->curExtraWordProgress.get() : 0;
  // The goal the dialog pays on, so the bar and the dialog always agree.
  const int target = ExtraWord::BarGoal();
  if (extraProgress) {
    extraProgress->target = static_cast<float>(target);
    extraProgress->SetCurrent(static_cast<float>(current));
  }
  if (progressText) {
    setPersianText(*progressText, text::countOf(current, target));
  }
  if (levelText && ExtraWord::instance) {
    setPersianText(*levelText, ExtraWord::instance->LevelCountText());
  }
}

}  // namespace quillo
