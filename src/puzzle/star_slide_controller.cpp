#include "puzzle/star_slide_controller.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app.hpp"
#include "engine/easing.hpp"
#include "engine/particle_emitter.hpp"
#include "engine/routine.hpp"
#include "framework/sound.hpp"
#include "platform/settings.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/level_stars.hpp"
#include "player/prefs.hpp"
#include "player/user_level.hpp"
#include "puzzle/extra_word.hpp"

namespace quillo {
namespace {

// Until this calls Begin, started stays false, and update, the scoring methods and UpdateStars
// return at once.
engine::Routine beginNextFrame(StarSlideController& c) {
  co_await engine::nextFrame();
  c.Begin();
}

}  // namespace

// Level 7 gives "Level.007.StarsCount". The longest int still fits the 32-byte buffer. Stored
// stars are looked up by this text, so a changed format would no longer find them.
std::string StarSlideController::StarsKey(int levelNumber) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "Level.%03d.StarsCount", levelNumber);
  return buf;
}

// For a full score of 100, a score of 50 is past the first star's range of 0 to 33 and puts the
// second, from 33 to 66, at 17 / 33, or about 0.52.
float StarSlideController::StarTarget(int k, float s, float t) {
  const float lo[3] = {0.f, 0.33f * t, 0.66f * t};
  const float hi[3] = {0.33f * t, 0.66f * t, t};
  return engine::inverseLerp(lo[k], hi[k], s);
}

void StarSlideController::awake() {
  // The first controller to wake keeps the shared pointer, and onDestroy clears it only if it is
  // still its own.
  if (instance == nullptr) {
    instance = this;
  }
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    state["score"] = {{"level", levelReachedScore}, {"total", levelTotalScore}};
    state["stars"] = {{"fills", fills}, {"count", starCount}};
  });
}

void StarSlideController::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void StarSlideController::start() {
  startRoutine(beginNextFrame(*this));
}

void StarSlideController::Begin() {
  isLastLevel = Prefs::IsLastLevel();
  level = GameState::currentLevel;
  levelTotalScore =
      ExtraWord::instance ? static_cast<float>(ExtraWord::instance->LevelCellsNumHasPoint()) : 0.f;
  GameDataController* g = GameDataController::instance;
  levelReachedScore = 0.f;
  // The level is tested for being negative before the cast, which would turn it into a huge index.
  // Without a record the score stays 0.
  if (g && level >= 0 && static_cast<std::size_t>(level) < g->levelScore.size()) {
    levelReachedScore = g->levelScore[static_cast<std::size_t>(level)].get();
  }
  // A star earned on an earlier visit does not celebrate again.
  for (int k = 0; k < 3; ++k) {
    // With a full score of 60 and 45 saved, the first two stars are past their limits of 19.8 and
    // 39.6 and lose their celebration, while the third keeps it. Fills are not touched here, so
    // earned stars still rise from 0, but silently.
    if (StarTarget(k, levelReachedScore, levelTotalScore) >= 1.f) {
      canOn[static_cast<std::size_t>(k)] = false;
    }
  }
  started = true;
}

void StarSlideController::update() {
  if (!started) {
    return;
  }
  // At 60 frames a second and the default speed a step is 0.025, so an empty star fills in about
  // 40 frames.
  const float step = lerpSpeed * static_cast<float>(engine::App::get().time().deltaTime);
  for (int k = 0; k < 3; ++k) {
    float& f = fills[static_cast<std::size_t>(k)];
    const float target = StarTarget(k, levelReachedScore, levelTotalScore);
    // Landing on the target when it is within one step keeps a fill from swinging around it, and
    // makes a full star exactly 1. The equality tests below and in UpdateStars rely on that.
    f = std::abs(target - f) <= step ? target : f + (target > f ? step : -step);
  }
  static constexpr Sound::Others kClips[3] = {Sound::Others::Star1, Sound::Others::Star2,
                                              Sound::Others::Star3};
  for (int k = 0; k < 3; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (fills[i] == 1.f && canOn[i]) {
      // Cleared before the effects play, so a star that stays full does not celebrate again on the
      // next frame.
      canOn[i] = false;
      if (starFx[i]) {
        starFx[i]->play();
      }
      if (starCompleteFx) {
        starCompleteFx->play();
      }
      Sound::Effect(kClips[k]);
    }
  }
}

void StarSlideController::SnapFills() {
  for (int k = 0; k < 3; ++k) {
    fills[static_cast<std::size_t>(k)] = StarTarget(k, levelReachedScore, levelTotalScore);
  }
}

void StarSlideController::NormalWordUpdateScore(int letters) {
  GameDataController* g = GameDataController::instance;
  if (g == nullptr || !started) {
    return;
  }
  // Replaying an older or completed level earns nothing for board words.
  if (level + 1 != g->LastLevel() || level + 1 == g->lastLevelCompletedNumber || !isLastLevel) {
    return;
  }
  levelReachedScore += static_cast<float>(letters);
  g->findedNormalWordsNum = g->findedNormalWordsNum.get() + 1;
  UpdateUserLevel(static_cast<float>(letters));
}

// There is no last-level test here, so extra words score on replayed levels too.
void StarSlideController::ExtraWordUpdateScore(int letters) {
  GameDataController* g = GameDataController::instance;
  if (g == nullptr || !started) {
    return;
  }
  levelReachedScore += static_cast<float>(letters);
  g->findedExtraWordsNum = g->findedExtraWordsNum.get() + 1;
  UpdateUserLevel(static_cast<float>(letters));
}

// Callers must have checked the record for null and already raised levelReachedScore. The player
// level gets the amount just earned, while the record gets the level's new total.
void StarSlideController::UpdateUserLevel(float amount) {
  GameDataController& g = *GameDataController::instance;
  UserLevelProgress::UpdateUserLevelMount(amount);
  const auto index = static_cast<std::size_t>(GameState::currentLevel.get());
  if (index < g.levelScore.size()) {
    g.levelScore[index] = levelReachedScore;
  }
  g.Save();
}

void StarSlideController::UpdateStars() {
  if (!started) {
    return;
  }
  // From the score itself, not the bar's animated fills, which lag behind it.
  starCount = std::max(starCount, StarsForScore(levelReachedScore, levelTotalScore));
  SaveLevelStarsCount(level + 1, starCount);
  if (level == 0 && CurrencyHandler::GetLevel1StarsCount() == 0) {
    CurrencyHandler::SetLevel1StarsCount(starCount);
  }
}

void StarSlideController::SaveLevelStarsCount(int levelNumber, int starsCount) {
  platform::Settings::current().plain().setInt(StarsKey(levelNumber), starsCount);
}

void StarSlideController::onDisable() {
  // Snapping comes first because UpdateStars counts only full fills, and a star still rising
  // towards 1 would be missed.
  SnapFills();
  UpdateStars();
}

void StarSlideController::onPause(bool paused) {
  if (paused) {
    UpdateStars();
  }
}

void StarSlideController::onQuit() {
  UpdateStars();
}

}  // namespace quillo
