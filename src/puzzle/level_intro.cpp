/*
 * Runs the short opening of a level as timed routines. PreLevelInfo fills its panel, asks
 * TutorialController for a tutorial the first time it gets that far, and then switches its own
 * node off. TutorialController maps the level number to a builder function and calls it.
 * HandTutorialController hides the nodes in bg, moves a hand over the wheel's letters for a fixed
 * time and then destroys the tutorial object; its static running and traced fields let other code
 * follow it.
 */
#include "puzzle/level_intro.hpp"

#include <spdlog/spdlog.h>

#include "engine/node.hpp"
#include "engine/random.hpp"
#include "engine/routine.hpp"
#include "engine/tween.hpp"
#include "engine/ui/text.hpp"
#include "framework/sound.hpp"
#include "levels/game_level.hpp"
#include "player/game_state.hpp"
#include "puzzle/extra_word.hpp"
#include "puzzle/main_controller.hpp"
#include "puzzle/pan.hpp"
#include "puzzle/puzzle_dialogs.hpp"
#include "text/shaper.hpp"

namespace quillo {
namespace {

void setLine(engine::Text* t, const std::string& logical) {
  if (t) {
    t->setText(text::persianDisplayFix(logical), logical);
  }
}

}  // namespace

std::string PreLevelInfo::WordsLine(int boardWords) {
  return "واژه‌ها: " + std::to_string(boardWords);
}

std::string PreLevelInfo::ExtraWordsLine(int extraWords) {
  return "واژه‌های اضافه: " + std::to_string(extraWords);
}

std::string PreLevelInfo::LevelLine(int levelIndex) {
  // Level indexes count from 0 and players count from 1, so index 0 is shown as 1.
  return "مرحله " + std::to_string(levelIndex + 1);
}

void PreLevelInfo::onEnable() {
  startRoutine(Run());
}

// Stopping the routine here means that a panel enabled again starts its timing from the top, with
// no older run still going.
void PreLevelInfo::onDisable() {
  stopAllRoutines();
}

engine::Routine PreLevelInfo::Run() {
  if (!icons.empty()) {
    const int pick = engine::Random::shared().range(0, static_cast<int>(icons.size()) - 1);
    for (std::size_t i = 0; i < icons.size(); ++i) {
      icons[i]->setActive(static_cast<int>(i) == pick);
    }
  }
  // The counts are read a frame after enabling, so they include what other components set up in
  // the meantime.
  co_await engine::nextFrame();
  const ExtraWord* extra = ExtraWord::instance;
  setLine(wordsNum, WordsLine(extra ? extra->LevelWordsNumber() : 0));
  setLine(extraWordsNum, ExtraWordsLine(extra ? extra->levelExtraWordsNumber : 0));
  setLine(levelNumber, LevelLine(GameState::currentLevel));
  // With the default preloadSec of 0.5 this waits 0.46 seconds, so the panel goes away roughly 2.9
  // seconds after it was enabled.
  co_await engine::waitSeconds(0.92 * preloadSec);
  if (!shown_once_ && TutorialController::instance) {
    TutorialController::instance->TutorialsManager(GameState::currentLevel);
  }
  // Set only once a run gets this far: a panel disabled earlier asks for the tutorial again at its
  // next showing.
  shown_once_ = true;
  // The panel steps aside on its own; the wheel stays usable under it all along.
  co_await engine::waitSeconds(kShowSec);
  node().setActive(false);
}

void PreLevelInfo::ShowHelpDialog() {
  Sound::Effect(Sound::Others::Button);
  quillo::ShowHelpDialog();
}

// The result is a position in tutorialsObjs, so the two must be kept in step. The positions do not
// follow level order: 5000 gives 4 and 6000 gives 3.
std::optional<int> TutorialController::TemplateFor(int levelNumber) {
  switch (levelNumber) {
    case 0:
      return 0;
    case 1000:
      return 1;
    case 4000:
      return 2;
    case 5000:
      return 4;
    case 6000:
      return 3;
    default:
      return std::nullopt;
  }
}

void TutorialController::awake() {
  if (instance == nullptr) {
    instance = this;
  }
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    state["tutorial"] = {{"shown", shown_},
                         {"running", HandTutorialController::running},
                         {"traced", HandTutorialController::traced}};
  });
}

void TutorialController::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

bool TutorialController::TutorialsManager(int levelNumber) {
  const std::optional<int> k = TemplateFor(levelNumber);
  // A level without a template, a list too short for the position and an empty builder all end the
  // same way, with nothing made and shown_ unchanged.
  if (!k || *k >= static_cast<int>(tutorialsObjs.size()) || !tutorialsObjs[*k]) {
    return false;
  }
  tutorialsObjs[static_cast<std::size_t>(*k)](parent ? *parent : node());
  ++shown_;
  return true;
}

void HandTutorialController::start() {
  running = true;
  startRoutine(Run());
}

// The hidden nodes are brought back here and not in Run(), so they also return when the tutorial
// is removed early. Nodes that have already been destroyed are skipped.
void HandTutorialController::onDestroy() {
  running = false;
  for (engine::Node* n : bg) {
    if (n && !n->isDestroyed()) {
      n->setActive(true);
    }
  }
}

// Needs a live Pan, which Run() checks first. Each letter takes the first unused slot that shows
// it. For "abca" on slots c, a, b, a the path visits slots 1, 2, 0, 3.
std::vector<engine::Vec2> HandTutorialController::tracePath() const {
  const Pan& pan = *Pan::instance;
  std::vector<engine::Vec2> path;
  if (MainController::instance) {
    const auto answers = MainController::instance->gameLevel.AnswerList();
    if (!answers.empty()) {
      std::vector<std::string> shown = pan.SlotLetters();
      for (const std::string& letter : SplitCharacters(answers.front())) {
        for (std::size_t k = 0; k < shown.size() && k < pan.letterPositions.size(); ++k) {
          if (shown[k] == letter) {
            path.push_back(pan.letterPositions[k]);
            // Blanking the slot in this local copy makes a repeated letter move on to another
            // slot.
            shown[k].clear();
            break;
          }
        }
      }
      // A letter with no slot left adds no point, so a shorter path means the wheel cannot spell
      // the word, and the slot order below is used instead.
      if (path.size() == SplitCharacters(answers.front()).size()) {
        traced = answers.front();
        return path;
      }
    }
  }
  traced.clear();
  for (const std::string& letter : pan.SlotLetters()) {
    traced += letter;
  }
  return {pan.letterPositions.begin(), pan.letterPositions.end()};
}

engine::Routine HandTutorialController::Run() {
  for (engine::Node* n : bg) {
    if (n) {
      n->setActive(false);
    }
  }
  // The hand spells a real board word on the wheel, so a player who copies it
  // finds a word; without one it traces the slots in order.
  co_await engine::nextFrame();
  if (hand && Pan::instance && !Pan::instance->letterPositions.empty()) {
    std::vector<engine::Vec2> path = tracePath();
    auto& tw = engine::Tweener::of(*hand);
    hand->setWorldPosition(path.front());
    // The loop has no end of its own, and it ignores time scaling just as the real-time wait below
    // does. That wait is 2.844 seconds by default, a little over two passes of 1.2.
    tw.moveAlong(engine::Path(path), handAnimSec, engine::MoveSpace::World)
        .loops(-1, engine::LoopMode::Restart)
        .unscaled();
  }
  co_await engine::waitRealSeconds(2.37 * handAnimSec);
  co_await engine::nextFrame();
  running = false;
  if (mainTutorial) {
    mainTutorial->destroy();
  }
}

}  // namespace quillo
