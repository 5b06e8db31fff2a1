#include "puzzle/win_dialog.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <spdlog/spdlog.h>

#include "ads/rewarded_videos.hpp"
#include "engine/animator.hpp"
#include "engine/app.hpp"
#include "engine/easing.hpp"
#include "engine/path.hpp"
#include "engine/routine.hpp"
#include "engine/scene.hpp"
#include "engine/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/music.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "player/currency_controller.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/level_completion.hpp"
#include "player/level_stars.hpp"
#include "player/prefs.hpp"
#include "puzzle/extra_word.hpp"
#include "puzzle/pan.hpp"
#include "puzzle/star_slide_controller.hpp"
#include "text/digits.hpp"
#include "text/shaper.hpp"

namespace quillo {
namespace {

// Takes the plain text before the shown text, the reverse of setText's order, and skips a missing
// label.
void setNumber(engine::Text* t, const std::string& logical, const std::string& shown) {
  if (t) {
    t->setText(shown, logical);
  }
}

void setMusicVolume(float v) {
  if (Music::instance) {
    Music::instance->SetMusicVolume(v);
  }
}

// The coin counter the prize coins fly to.
engine::Vec2 coinTarget() {
  engine::Scene* scene = engine::App::get().scenes().activeScene();
  if (scene) {
    // The first node found wins, so the order of the paths is the order of preference. The fixed
    // point below serves when there is no active scene or none of these nodes is in it.
    for (const char* path : {"MaskCoin", "Canvas/TopBar/Coins/Coin", "Canvas/TopBar/Coins"}) {
      if (engine::Node* n = scene->root().find(path)) {
        return n->worldPosition();
      }
    }
  }
  return {150.f, 112.f};
}

}  // namespace

void WinDialog::start() {
  Dialog::start();
  if (StarSlideController::instance) {
    StarSlideController::instance->UpdateStars();
  }
  setMusicVolume(0.1f);
  for (engine::Node* n : {prize, extraWords, totalScore, playButton, videoBtn}) {
    if (n) {
      n->setActive(false);
    }
  }
  starCount = 0;
  // levelTotalScore is filled only by CheckUnlock further down, so on a new dialog this call takes
  // the branch that scales all stars to zero.
  SetStars(0.f);
  setNumber(totalScoreText, "0", text::displayNumber(0));
  setNumber(levelFindedExtraWordNumber, "0", text::displayNumber(0));
  setNumber(prizeText, "0", text::displayNumber(0));
  CheckUnlock();
}

void WinDialog::WatchVideo() {
  PlayButton();
  // One offer: whatever the video does, Continue is the way on, alone in the middle.
  ShowContinueAlone();
  // Every outcome comes back to this dialog: a message about a missing video
  // or the prize stands over it and returns to it when closed.
  ads::RewardedVideos::Show(
      ads::kWinPlacement,
      [] {
        if (!CurrencyController::GrantCoins(kVideoPrize)) {
          return;
        }
        Sound::Effect(Sound::Others::prizeCoin);
        if (GameDataController* g = GameDataController::instance) {
          g->Save();
        }
        if (DialogController* d = DialogController::instance) {
          d->ShowOkDialog("جایزه‌ی ویدیو",
                          text::displayNumber(kVideoPrize) +
                              " سکه به سکه‌هایتان افزوده شد.",
                          nullptr, DialogShow::STACK);
        }
      },
      [] {
        Sound::Effect(Sound::Others::alert);
        if (DialogController* d = DialogController::instance) {
          d->ShowDialog(DialogType::adsProcessError, DialogShow::STACK);
        }
      });
}

void WinDialog::ShowContinueAlone() {
  if (videoBtn) {
    videoBtn->setActive(false);
  }
  if (playButton) {
    playButton->rect.anchoredPosition.x = 0.f;
  }
}

void WinDialog::onDestroy() {
  // Coins still in the air when the player moves on are paid, not lost.
  if (coinPrize) {
    LevelCompletion::SettlePending();
  }
  Dialog::onDestroy();
}

void WinDialog::CheckUnlock() {
  numLevels = LevelCounts::GetNumLevels(GameState::currentWorld, GameState::currentSubWorld);
  subWorld = GameState::currentSubWorld;
  level = GameState::currentLevel;
  if (levelText) {
    // Levels count from zero, so level 0 is shown as 1.
    const std::string logical = "مرحله " + std::to_string(level + 1);
    levelText->setText(text::persianDisplayFix(logical), logical);
  }
  // The frontier as it was while the level was played, before the unlock moves it.
  isLastLevel = StarSlideController::instance ? StarSlideController::instance->isLastLevel
                                              : Prefs::IsLastLevel();
  levelTotalScore =
      ExtraWord::instance ? static_cast<float>(ExtraWord::instance->LevelCellsNumHasPoint()) : 0.f;
  GameDataController* g = GameDataController::instance;
  // The level is checked against the size of the score list before it is used as an index. A
  // negative level turns into a huge unsigned number, fails the same test and gives a score of 0.
  levelReachedScore = (g && static_cast<std::size_t>(level) < g->levelScore.size())
                          ? g->levelScore[static_cast<std::size_t>(level)].get()
                          : 0.f;
  wheelLetters = Pan::instance ? Pan::instance->thisLevelNumLeters : 0;
  // The completion is recorded here, before any animation, so the prize sequence below only
  // presents a result that already stands. The outcome's coinPrize decides whether LevelPrize
  // launches coins and whether onDestroy settles the pending ones.
  const LevelCompletion::Outcome out = LevelCompletion::CheckUnlock(isLastLevel, wheelLetters);
  coinPrize = out.coinPrize;
  // The title pops in once the panel is up.
  if (titleNode) {
    // Shrunk at once, so the title is already small while it waits 0.35 seconds; it then grows to
    // full size in 0.25.
    titleNode->rect.localScale = {0.6f, 0.6f};
    invoke(
        "ShowTitle", [this] { engine::Tweener::of(*titleNode).scaleTo(1.f, 0.25); }, 0.35);
  }
  // Leaves the panel and the title a full second before the coins start; the title is done after
  // about 0.6.
  invoke(
      "PrizePanel", [this] { startRoutine(LevelPrize()); }, 1.0);
}

void WinDialog::SetStars(float score) {
  const float t = levelTotalScore;
  if (t <= 0.f) {
    // Not known yet (the dialog's first frame): the stars start empty.
    for (engine::Node* star : stars) {
      if (star) {
        star->rect.localScale = {0.f, 0.f};
      }
    }
    return;
  }
  const float fills[3] = {engine::inverseLerp(0.f, 0.33f * t, score),
                          engine::inverseLerp(0.33f * t, 0.66f * t, score),
                          engine::inverseLerp(0.66f * t, t, score)};
  const int earned_stars = StarsForScore(score, t);
  for (std::size_t k = 0; k < 3; ++k) {
    if (stars[k]) {
      // Only an earned star is drawn whole and gold; one on its way stays
      // small and faint, so it never passes for earned.
      const bool earned = static_cast<int>(k) < earned_stars;
      const float scale = earned ? 1.f : 0.7f * fills[k];
      stars[k]->rect.localScale = {scale, scale};
      if (auto* img = stars[k]->getComponent<engine::Image>()) {
        img->color.a = earned ? 255 : 110;
      }
    }
  }
}

// Needs a coinLayer, which LevelPrize checks before calling. The coin is a child of that layer and
// destroys itself at the end of its flight.
void WinDialog::FlyCoin(engine::Vec2 from, engine::Vec2 to) {
  engine::Node& coin = coinLayer->addChild("PrizeCoin");
  coin.rect.anchorMin = coin.rect.anchorMax = {0.5f, 0.f};
  coin.rect.pivot = {0.5f, 0.5f};
  coin.rect.sizeDelta = {72.f, 72.f};
  coin.addComponent<engine::Image>(look::artPath("coin"));
  coin.setWorldPosition(from);
  const engine::Vec2 mid{(from.x + to.x) / 2.f, (from.y + to.y) / 2.f};
  auto& tw = engine::Tweener::of(coin);
  engine::Node* c = &coin;
  // The speed is fixed, so the flight time follows from the distance: 800 units take half a
  // second.
  tw.moveAlongAtSpeed(engine::Path({from, mid, to}), kCoinSpeed, engine::MoveSpace::World)
      .onComplete([this, c] {
        // Only a coin that LandCoin accepts is counted and heard; the picture is removed in either
        // case.
        if (LevelCompletion::LandCoin()) {
          ++coinsLanded;
          Sound::Effect(Sound::Others::coinCollect);
        }
        c->destroy();
      });
  // Runs beside the move: the coin shrinks slightly in the first 0.3 seconds of its flight.
  tw.scaleTo(0.85f, 0.3);
}

engine::Routine WinDialog::LevelPrize() {
  if (prize) {
    prize->setActive(true);
  }
  if (coinPrize && coinLayer) {
    // Coins leave from the coin picture in the prize row, or from the dialog's centre if that
    // picture is not set.
    const engine::Vec2 from = claimTr ? claimTr->worldPosition() : node().worldRect().center();
    const engine::Vec2 to = coinTarget();
    // One coin per wheel letter. The number counts coins launched, not landed, and the loop does
    // not wait for a landing: five letters take five steps of 0.08 seconds, 0.4 in all, and the
    // last coins may still be flying when the counts begin.
    for (int i = 0; i < wheelLetters; ++i) {
      setNumber(prizeText, std::to_string(i + 1), text::displayNumber(i + 1));
      FlyCoin(from, to);
      Sound::Effect(Sound::Others::coin);
      co_await engine::waitSeconds(kCoinStepSec);
    }
  }
  // Reached without a coin prize too, since Counts is what reveals the play button.
  co_await Counts();
}

engine::Routine WinDialog::Counts() {
  if (extraWords) {
    extraWords->setActive(true);
  }
  co_await engine::waitSeconds(0.1);
  const int found = ExtraWord::instance ? ExtraWord::instance->LevelFindedExtraWordNumber() : 0;
  const int total = ExtraWord::instance ? ExtraWord::instance->levelExtraWordsNumber : 0;
  for (int i = 0; i <= found; ++i) {
    const std::string count = text::countOf(i, total);
    setNumber(levelFindedExtraWordNumber, count, text::persianDisplayFix(count));
    Sound::Effect(Sound::Others::Score);
    co_await engine::waitSeconds(0.004);
  }
  co_await engine::waitSeconds(0.1);
  if (totalScore) {
    totalScore->setActive(true);
  }
  for (int i = 0; static_cast<float>(i) <= levelReachedScore; ++i) {
    setNumber(totalScoreText, std::to_string(i), text::displayNumber(i));
    if (i % 3 == 0) {
      Sound::Effect(Sound::Others::Score);
    }
    SetStars(static_cast<float>(i));
    co_await engine::fixedUpdate();
  }
  if (StarSlideController::instance) {
    StarSlideController::instance->UpdateStars();
  }
  if (playButton) {
    playButton->setActive(true);
  }
  // The extra prize for a video, while today's videos last; without it
  // Continue stands alone in the middle.
  if (videoBtn && ads::RewardedVideos::NetworkName() != "none" &&
      ads::RewardedVideos::AllowanceLeft() > 0) {
    videoBtn->setActive(true);
  } else {
    ShowContinueAlone();
  }
  sequenceDone = true;
  for (float v = 0.1f; v <= 1.f; v += 0.005f) {
    setMusicVolume(v);
    co_await engine::waitSeconds(0.01);
  }
}

void WinDialog::NextClick() {
  // A second press while the map loads must not load it (or unlock) again.
  if (leaving_) {
    return;
  }
  leaving_ = true;
  Close();
  PlayButton();
  GoLevelMap();
}

void WinDialog::GoLevelMap() {
  // While the flag is still set, winLevelNum keeps the level it was given first.
  if (!SceneStatus::isGameLoadAfterWinLevel) {
    SceneStatus::isGameLoadAfterWinLevel = true;
    SceneStatus::winLevelNum = GameState::currentLevel;
  }
  CUtils::LoadScene(kLevelMapScene, true);
}

std::unique_ptr<engine::Node> makeWinDialog() {
  auto frame = look::makeDialogFrame("WinDialog", {900.f, 1240.f}, "آفرین!", false);
  auto& d = frame.root->addComponent<WinDialog>();
  d.dialogType = DialogType::Win;
  // The back key does not skip the count; the play button leaves.
  d.enableEscape = false;
  engine::Node& panel = *frame.panel;
  d.levelText =
      &look::addText(panel, "Level", "", {0.f, 250.f}, {700.f, 80.f}, 52, look::kInk, true);

  engine::Node& stars = look::place(panel, "Stars", {0.f, 450.f}, {600.f, 160.f});
  for (int k = 0; k < 3; ++k) {
    const float x = static_cast<float>(1 - k) * 170.f;
    const float y = k == 1 ? 70.f : 90.f;
    look::addPicture(stars, "Empty" + std::to_string(k + 1), look::artPath("star_empty"),
                     {x, y - 70.f}, {140.f, 140.f});
    // The first star sits on the right: stars read right to left.
    auto& full = look::addPicture(stars, "Star" + std::to_string(k + 1), look::artPath("star"),
                                  {x, y - 70.f}, {140.f, 140.f});
    d.stars[static_cast<std::size_t>(k)] = &full.node();
  }

  engine::Node& prize = look::place(panel, "Prize", {0.f, 560.f}, {760.f, 110.f});
  look::addText(prize, "Label", "سکه‌ی جایزه", {140.f, 55.f}, {380.f, 90.f}, 44,
                look::kInk);
  auto& coin = look::addPicture(prize, "Coin", look::artPath("coin"), {-150.f, 55.f}, {84.f, 84.f});
  d.claimTr = &coin.node();
  d.prizeText =
      &look::addText(prize, "Amount", "0", {-260.f, 55.f}, {150.f, 90.f}, 50, look::kInk, true);
  d.prize = &prize;

  engine::Node& extra = look::place(panel, "ExtraWords", {0.f, 690.f}, {760.f, 110.f});
  look::addText(extra, "Label", "واژه‌های اضافه", {140.f, 55.f}, {380.f, 90.f}, 44,
                look::kInk);
  d.levelFindedExtraWordNumber =
      &look::addText(extra, "Count", "0", {-200.f, 55.f}, {260.f, 90.f}, 50, look::kInk, true);
  d.extraWords = &extra;

  engine::Node& score = look::place(panel, "TotalScore", {0.f, 820.f}, {760.f, 110.f});
  look::addText(score, "Label", "امتیاز", {140.f, 55.f}, {380.f, 90.f}, 44, look::kInk);
  d.totalScoreText =
      &look::addText(score, "Score", "0", {-200.f, 55.f}, {260.f, 90.f}, 50, look::kInk, true);
  d.totalScore = &score;

  WinDialog* p = &d;
  // Side by side inside the frame: continue on the right, where a reader starts.
  auto& play = look::addButton(panel, "Play", "ادامه", {190.f, 1060.f}, {360.f, 130.f},
                               look::ButtonStyle::Primary, [p] { p->NextClick(); });
  d.playButton = &play.node();
  auto& video =
      look::addButton(panel, "Video", "۱۵ سکه با دیدن ویدیو", {-190.f, 1060.f}, {360.f, 130.f},
                      look::ButtonStyle::Accent, [p] { p->WatchVideo(); });
  d.videoBtn = &video.node();
  // Hidden from the first frame: the counts show them one after another.
  for (engine::Node* n : {d.prize, d.extraWords, d.totalScore, d.playButton, d.videoBtn}) {
    n->setActive(false);
  }
  // Coins fly over the whole screen, above the panel.
  engine::Node& layer = frame.root->addChild("Coins");
  layer.rect.stretch();
  d.coinLayer = &layer;
  return std::move(frame.root);
}

}  // namespace quillo
