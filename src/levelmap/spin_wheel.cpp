/*
 * Turns a prize wheel to a random stop and pays the coins of the sector under the pointer, in a
 * daily dialog and a video dialog. A button or a watched video calls startSpin, whose coroutine
 * steps SpinMotion each frame, copies its angle to the wheel, pays through GiveAward and lets
 * afterAward choose the next buttons. The prize comes from the angle shown, so table, labels and
 * picture must agree on the sectors. The spinnig flag stays set after a paid spin until a watched
 * video clears it.
 */
#include "levelmap/spin_wheel.hpp"

#include <cmath>
#include <string>

#include <spdlog/spdlog.h>

#include "ads/rewarded_videos.hpp"
#include "engine/app.hpp"
#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "engine/random.hpp"
#include "engine/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"
#include "levelmap/level_map.hpp"
#include "levelmap/prize.hpp"
#include "player/coin_limits.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"

namespace quillo {

namespace {

// Index 0 is sector 1. The two tables differ in one place, sector 4: 75 coins on the free spin,
// 120 after a video. The labels and the payment both read them through SpinPrize, so the wheel
// shows what it pays.
constexpr std::array<int, 8> kDailyFree{30, 60, 15, 75, 50, 20, 90, 15};
constexpr std::array<int, 8> kDailyVideo{30, 60, 15, 120, 50, 20, 90, 15};

double unscaledDelta() {
  engine::App* app = engine::App::instance();
  return app ? app->time().unscaledDeltaTime : 1.0 / 60.0;
}

double unscaledNow() {
  engine::App* app = engine::App::instance();
  return app ? app->time().unscaledTime : 0.0;
}

}  // namespace

// VideoWheel has no table of its own: whatever is not DailyAfterVideo pays from kDailyFree. Sector
// 4 is 120 for DailyAfterVideo and 75 for VideoWheel.
int SpinPrize(SpinTable table, int sector) {
  if (sector < 1 || sector > 8) {
    return 0;
  }
  const auto i = static_cast<std::size_t>(sector - 1);
  return table == SpinTable::DailyAfterVideo ? kDailyVideo[i] : kDailyFree[i];
}

// Sectors are 45 degrees wide and own their lower edge: 44.9 gives 1, 45 gives 2, 314 gives 7.
std::optional<int> SpinSector(float a) {
  if (a < 0.f || a > 360.f) {
    return std::nullopt;
  }
  // Split off because 360 / 45 + 1 would give 9, a sector with no prize.
  if (a >= 315.f) {
    return 8;  // the last range includes 360
  }
  return static_cast<int>(a / 45.f) + 1;
}

// fmod keeps the sign of its input, so -710 leaves -350 and the added turn makes it 10.
float SpinNormalize(float a) {
  float r = std::fmod(a, 360.f);
  if (r < 0.f) {
    r += 360.f;
  }
  return r;
}

// Returns the target itself once it is within reach, rather than a value past it. SpinMotion
// relies on that to compare floats for equality at the end of the slow-down.
float MoveTowards(float current, float target, float max_delta) {
  if (std::abs(target - current) <= max_delta) {
    return target;
  }
  return current + (target > current ? max_delta : -max_delta);
}

void SpinMotion::begin(float start_angle_deg) {
  angle_ = start_angle_deg;
  velocity_ = 0.f;
  delay_ = kFullSpeedSec;
  phase_ = Phase::WindUp;
}

void SpinMotion::step(float dt, engine::Random& random) {
  switch (phase_) {
    case Phase::WindUp:
      // The speed grows by 700 degrees per second each second, so the wind-up lasts about one
      // second and covers about 350 degrees.
      velocity_ = MoveTowards(velocity_, kMaxVelocity, kMaxVelocity * dt);
      angle_ -= velocity_ * dt;
      if (velocity_ >= kMaxVelocity) {
        phase_ = Phase::FullSpeed;
      }
      return;
    case Phase::FullSpeed:
      delay_ -= dt;
      angle_ -= velocity_ * dt;
      if (delay_ <= 0.f) {
        // The stop lands a few turns ahead at an angle uniform over the wheel.
        const float r = random.range(0.f, 360.f);
        // Two separate draws, in this order: a seeded generator repeats its stops only while the
        // order is kept, which two calls inside one expression would not guarantee.
        const float s = random.range(-10.f, 10.f);
        // Comes to -900 + r + 45 * s, between -1350 and -90. With r = 100 and s = 2 it is -710,
        // shown as 10 degrees, sector 1. Since r alone is uniform over a full turn, adding s
        // leaves the angles equally likely.
        target_ = 360.f + 45.f * -12.f - 720.f + r + s * 45.f;
        // Must come before the slow-down. From a start in 0..360 about 1750 degrees have been
        // turned, so the raw angle lies below the target and the wheel would run backwards to
        // reach it.
        angle_ = SpinNormalize(angle_);
        phase_ = Phase::Slowing;
      }
      return;
    case Phase::Slowing:
      // The speed aims at the degrees left plus one: with 300 to go it heads for 301 degrees per
      // second. The added 1 keeps the wheel creeping at the end, and the added 5 lets a speed near
      // zero still change.
      velocity_ = MoveTowards(velocity_, std::min(kMaxVelocity, std::abs(angle_ - target_) + 1.f),
                              (velocity_ + 5.f) * dt);
      angle_ = MoveTowards(angle_, target_, velocity_ * dt);
      if (angle_ == target_) {
        phase_ = Phase::Done;
      }
      return;
    case Phase::Done:
      return;
  }
}

float SimulateSpin(float start_angle_deg, engine::Random& random, float dt_sec) {
  SpinMotion m;
  m.begin(start_angle_deg);
  // A spin takes seconds; the bound only guards against a broken step.
  for (int i = 0; i < 1'000'000 && !m.done(); ++i) {
    m.step(dt_sec, random);
  }
  return SpinNormalize(m.angle());
}

// ---------------------------------------------------------------------------

void SpinWheelBase::setAngle(float deg) {
  angle_ = deg;
  if (wheel) {
    // The angle counts counter-clockwise; the engine turns clockwise.
    wheel->rect.rotation = -deg;
  }
  // The prizes turn with the wheel but stay upright on screen, so a number
  // at the bottom never reads upside down.
  for (engine::Text* t : sectorLabels) {
    // The labels are children of the wheel, so this cancels the turn they inherit: at 30 degrees
    // the wheel has rotation -30 and the label 30.
    if (t) {
      t->node().rect.rotation = deg;
    }
  }
}

engine::Random& SpinWheelBase::rng() {
  return random ? *random : engine::Random::shared();
}

void SpinWheelBase::onEnable() {
  if (no_video_) {
    // Back from the "no video" message: the way on, not the same offer again.
    if (videoPrizeBtn) {
      videoPrizeBtn->setActive(false);
    }
    if (continueGameBtn) {
      continueGameBtn->setActive(true);
    }
    return;
  }
  setAngle(rng().range(0.f, 360.f));
  if (prizeWheelCoin) {
    prizeWheelCoin->setActive(false);
  }
  if (continueGameBtn) {
    continueGameBtn->setActive(false);
  }
}

// Ticks by time, not by sector: the gap is soundRate / speed, about 0.03 s at 700 degrees per
// second and 0.2 s at 100. A lastTime of -1 means no tick yet, so the first one comes at once.
void SpinWheelBase::SoundT(float speed) {
  if (!Sound::IsEnabled() || speed <= 0.f) {
    return;
  }
  const double now = unscaledNow();
  if (lastTime.get() >= 0.f && now - lastTime.get() <= soundRate / speed) {
    return;
  }
  lastTime = static_cast<float>(now);
  // After the last sound comes one silent beat that goes back to the first. The time was stored
  // above, so the pause is as long as any beat at that speed.
  if (soundTrackNum.get() >= static_cast<int>(wheelTicks.size())) {
    soundTrackNum = 0;
    return;
  }
  if (Sound::instance) {
    Sound::instance->Play(wheelTicks[static_cast<std::size_t>(soundTrackNum.get())]);
  }
  soundTrackNum = soundTrackNum.get() + 1;
}

void SpinWheelBase::showLabels(SpinTable table) {
  for (int s = 1; s <= 8; ++s) {
    if (engine::Text* t = sectorLabels[static_cast<std::size_t>(s - 1)]) {
      setPersianText(*t, std::to_string(SpinPrize(table, s)));
    }
  }
}

void SpinWheelBase::startSpin(bool free_spin) {
  routine_ = startRoutine(Spinning(free_spin));
}

// Runs one spin from button to payment. The spinnig flag turns away a second call, and
// SpinAfterAdsComplete must clear it before another spin can start.
engine::Routine SpinWheelBase::Spinning(bool free_spin) {
  if (spinnig.get()) {
    co_return;
  }
  spinnig = true;
  co_await engine::fixedUpdate();
  if (free_spin) {
    if (auto* daily = dynamic_cast<SpinWheel*>(this); daily && daily->collectPrizeBtn) {
      daily->collectPrizeBtn->setActive(false);
    }
    // Asked again although Spin() asked already, because the routine has waited since. Giving the
    // flag back keeps a spin that never began from blocking later ones.
    if (!freeSpinStillDue()) {
      spinnig = false;
      co_return;
    }
  } else if (videoPrizeBtn) {
    videoPrizeBtn->setActive(false);
  }
  motion_.begin(SpinNormalize(angle_));
  while (!motion_.done()) {
    motion_.step(static_cast<float>(unscaledDelta()), rng());
    setAngle(motion_.angle());
    SoundT(motion_.speed());
    if (!motion_.done()) {
      co_await engine::nextFrame();
    }
  }
  GiveAward(tableFor(free_spin));
  afterAward(free_spin);
}

// Reads the prize from the wheel's own angle, not the motion's target, so the coins match the
// picture: on the free table -710 becomes 10 degrees, sector 1, 30 coins.
void SpinWheelBase::GiveAward(SpinTable table) {
  const float stop = SpinNormalize(angle_);
  if (auto sector = SpinSector(stop)) {
    coinMount = SpinPrize(table, *sector);
  }
  if (coinText) {
    setPersianText(*coinText, "+ " + std::to_string(coinMount.get()));
  }
  if (prizeWheelCoin) {
    prizeWheelCoin->setActive(true);
    FlyCoins();
  }
  Sound::Effect(Sound::Others::prizeCoin);
  // The tamper check ran before the spin; here the coins and their record move.
  CurrencyController::CurrencyCoinManageIncrease(coinMount.get());
  CurrencyHandler::SetCurrencyHandler(
      AddCoins(CurrencyHandler::GetCurrencyHandler(), coinMount.get()));
  ++spinsPaid;
  spdlog::info("wheel: stopped at {:.1f} degrees, {} coins", stop, coinMount.get());
}

void SpinWheelBase::FlyCoins() {
  if (!coinPool || !prizeWheelCoin || !node().isLive()) {
    return;
  }
  engine::Inspector::shared().note("effects", "FlyingCoins");
  const engine::Vec2 from = prizeWheelCoin->worldPosition();
  for (int i = 0; i < kFlyingCoins; ++i) {
    engine::Node* coin = coinPool->GetPooledObject();
    if (!coin) {
      return;
    }
    auto& tw = engine::Tweener::of(*coin);
    tw.cancelAll();
    // Activated before the next request, since the pool picks among inactive copies and could hand
    // out the same coin again.
    coin->setActive(true);
    // A loose handful: each starts a little apart and leaves a moment later.
    const float spread = static_cast<float>(i % 4) * 18.f - 27.f;
    // Two rows of four, at x offsets -27, -9, 9 and 27. The eighth coin leaves after 0.35 s, lands
    // at 0.9 s, then goes inactive and so back to the pool.
    coin->setWorldPosition({from.x + spread, from.y + static_cast<float>(i / 4) * 14.f});
    tw.moveTo(coinTarget, 0.55, engine::MoveSpace::World)
        .delay(0.05 * i)
        .ease(engine::Ease::InOutQuad)
        .onComplete([coin] { coin->setActive(false); });
  }
}

// Called from lateUpdate, so code that shows or hides a button need not place it. With both up,
// the offer spans -130 to 430 and the way on -430 to -170, a gap of 40.
void SpinWheelBase::layOutButtons() {
  // The video offer on the right, where a reader of Persian looks first, and
  // the way on beside it; either alone stands in the middle.
  const bool video = videoPrizeBtn && videoPrizeBtn->activeSelf();
  const bool cont = continueGameBtn && continueGameBtn->activeSelf();
  if (videoPrizeBtn) {
    videoPrizeBtn->rect.anchoredPosition.x = video && cont ? 150.f : 0.f;
    videoPrizeBtn->rect.sizeDelta.x = video && cont ? 560.f : 620.f;
  }
  if (continueGameBtn) {
    continueGameBtn->rect.anchoredPosition.x = video && cont ? -300.f : 0.f;
    continueGameBtn->rect.sizeDelta.x = video && cont ? 260.f : 480.f;
  }
}

void SpinWheelBase::noVideo(bool show_continue) {
  // Set before the dialog is shown: if that hides this one, onEnable finds the flag on the return
  // and keeps the way on instead of starting afresh.
  no_video_ = show_continue;
  if (DialogController* d = DialogController::instance) {
    d->ShowDialog(adsProcessError, dialogShow);
  }
  Sound::Effect(Sound::Others::alert);
  if (videoPrizeBtn) {
    videoPrizeBtn->setActive(false);
  }
  if (show_continue && continueGameBtn) {
    continueGameBtn->setActive(true);
  }
}

// ---------------------------------------------------------------------------

void SpinWheel::awake() {
  if (!instance) {
    instance = this;
  }
}

void SpinWheel::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void SpinWheel::onEnable() {
  SpinWheelBase::onEnable();
  // The return inside the base's onEnable does not end this one, so the flag is tested again.
  if (no_video_) {
    if (collectPrizeBtn) {
      collectPrizeBtn->setActive(false);
    }
    return;
  }
  showLabels(SpinTable::DailyFree);
  if (collectPrizeBtn) {
    collectPrizeBtn->setActive(true);
  }
  if (videoPrizeBtn) {
    videoPrizeBtn->setActive(false);
  }
}

bool SpinWheel::freeSpinStillDue() const {
  const LevelMapDialogController* c = LevelMapDialogController::instance;
  return c != nullptr && c->hasReward;
}

void SpinWheel::Spin() {
  if (!freeSpinStillDue() || spinnig.get()) {
    return;
  }
  // Checked before the wheel moves, because GiveAward pays without asking again.
  if (!CurrencyHandler::Alert()) {
    return;
  }
  startSpin(true);
  Sound::Click();
}

void SpinWheel::TryAds() {
  Sound::Effect(Sound::Others::Button);
  if (prizeWheelCoin) {
    prizeWheelCoin->setActive(false);
  }
  // Without a video the wheel's own path tells the player and offers a way on.
  ads::RewardedVideos::Show(
      ads::kDailyWheelPlacement,
      [] {
        // Looked up when the video ends instead of capturing the wheel, since the dialog may be
        // gone by then.
        if (SpinWheel::instance) {
          SpinWheel::instance->SpinAfterAdsComplete();
        }
      },
      [] {
        if (SpinWheel::instance) {
          SpinWheel::instance->noVideo(true);
        }
      });
}

// The free spin left the flag set, and Spinning would return at once if it were not cleared first.
// The labels change before the wheel turns, so sector 4 reads 120 instead of 75.
void SpinWheel::SpinAfterAdsComplete() {
  if (!CurrencyHandler::Alert()) {
    return;
  }
  spinnig = false;
  lastTime = -1.f;
  soundTrackNum = 0;
  showLabels(SpinTable::DailyAfterVideo);
  startSpin(false);
  Sound::Click();
}

void SpinWheel::afterAward(bool free_spin) {
  if (free_spin) {
    bool video = ads::RewardedVideos::IsLoaded(ads::kDailyWheelPlacement);
    if (videoPrizeBtn) {
      videoPrizeBtn->setActive(video);
    }
    // A second spin for a video is an offer, never the only way on.
    if (continueGameBtn) {
      continueGameBtn->setActive(true);
    }
    // Reached only after GiveAward, so a free spin broken off earlier does not set the time.
    if (LevelMapDialogController* c = LevelMapDialogController::instance) {
      c->SetCurrentTimeToDailyPrize();
    }
  } else if (continueGameBtn) {
    continueGameBtn->setActive(true);
  }
}

// ---------------------------------------------------------------------------

void SpinWheel_::awake() {
  if (!instance) {
    instance = this;
  }
}

void SpinWheel_::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void SpinWheel_::onEnable() {
  SpinWheelBase::onEnable();
  if (no_video_) {
    return;
  }
  showLabels(SpinTable::VideoWheel);
  if (videoPrizeBtn) {
    videoPrizeBtn->setActive(true);
  }
}

void SpinWheel_::TryAds() {
  Sound::Effect(Sound::Others::Button);
  if (prizeWheelCoin) {
    prizeWheelCoin->setActive(false);
  }
  // Nothing to spin for: the player still needs a way out of the dialog.
  ads::RewardedVideos::Show(
      ads::kVideoWheelPlacement,
      [] {
        if (SpinWheel_::instance) {
          SpinWheel_::instance->SpinAfterAdsComplete();
        }
      },
      [] {
        if (SpinWheel_::instance) {
          SpinWheel_::instance->noVideo(true);
        }
      });
}

void SpinWheel_::SpinAfterAdsComplete() {
  if (videoPrizeBtn) {
    videoPrizeBtn->setActive(false);
  }
  if (!CurrencyHandler::Alert()) {
    return;
  }
  spinnig = false;
  lastTime = -1.f;
  soundTrackNum = 0;
  startSpin(false);
  Sound::Click();
}

void SpinWheel_::afterAward(bool) {
  if (continueGameBtn) {
    continueGameBtn->setActive(true);
  }
}

void DailyRewardDialog::CloseClick() {
  Sound::Click();
  Close();
}

void SpinWheelDialog::CloseClick() {
  Sound::Click();
  Close();
}

// ---------------------------------------------------------------------------

namespace {

using look::ButtonStyle;

// The wheel with its pointer and sector labels; the picture's sectors are
// centred on multiples of 45 degrees, so it sits turned by half a sector to
// put the boundaries where the prize table has them.
void buildWheel(engine::Node& panel, SpinWheelBase& w, float centre_y, float size) {
  auto& holder = look::place(panel, "Wheel", {0.f, centre_y}, {size, size});
  auto& pic = look::addPicture(holder, "Picture", look::artPath("spin_wheel"), {0.f, size / 2.f},
                               {size, size}, look::kGold);
  pic.node().rect.rotation = 22.5f;
  const float label_r = size * 0.33f;
  for (int s = 1; s <= 8; ++s) {
    const float theta = 45.f * static_cast<float>(s - 1) + 22.5f;
    const float rad = theta * 3.14159265f / 180.f;
    // Each label sits at its sector's middle, clockwise from the top with y growing downwards.
    // With size 700 the radius is 231, so sector 1 at 22.5 degrees lands near (88, 137); a wheel
    // angle of 22.5 brings it under the pointer.
    engine::Vec2 c{label_r * std::sin(rad), size / 2.f - label_r * std::cos(rad)};
    auto& t = look::addText(holder, "Sector" + std::to_string(s), "", c, {170.f, 90.f}, 60,
                            look::kWhite, true);
    w.sectorLabels[static_cast<std::size_t>(s - 1)] = &t;
  }
  w.wheel = &holder;
  look::addPicture(panel, "Pointer", look::artPath("spin_wheel_pointer"),
                   {0.f, centre_y - size / 2.f + 20.f}, {96.f, 120.f}, look::kRed);
}

void buildPrize(engine::Node& panel, SpinWheelBase& w, float y) {
  auto& prize = look::place(panel, "Prize", {0.f, y}, {520.f, 130.f});
  look::addPicture(prize, "Coin", look::artPath("coin"), {150.f, 65.f}, {110.f, 110.f},
                   look::kGold);
  w.coinText =
      &look::addText(prize, "Amount", "", {-50.f, 60.f}, {300.f, 120.f}, 86, look::kInk, true);
  w.prizeWheelCoin = &prize;
  // The pool of flying coins, over everything else in the panel.
  auto& coins = look::place(panel, "FlyingCoins", {0.f, 0.f}, {10.f, 10.f});
  auto& pool = coins.addComponent<ObjectPooler>();
  pool.poolAmount = SpinWheelBase::kFlyingCoins;
  pool.parent = &coins;
  pool.templates.push_back([] {
    auto coin = std::make_unique<engine::Node>("Coin");
    coin->rect.sizeDelta = {64.f, 64.f};
    coin->addComponent<engine::Image>(look::artPath("coin")).raycastEnabled = false;
    return coin;
  });
  // Static because the pool keeps a plain pointer to it; it outlives the dialog and is shared by
  // both wheels.
  static engine::Random handout;
  pool.random = &handout;
  w.coinPool = &pool;
}

}  // namespace

std::unique_ptr<engine::Node> makeDailyRewardDialog() {
  auto frame =
      look::makeDialogFrame("DailyRewardDialog", {960.f, 1560.f}, "جایزه‌ی روزانه");
  auto& d = frame.root->addComponent<DailyRewardDialog>();
  look::wireClose(frame, d);
  engine::Node& panel = *frame.panel;
  look::addText(
      panel, "Hint",
      "گردونه را بچرخانید و سکه‌ی امروزتان را بگیرید!",
      {0.f, 330.f}, {820.f, 90.f}, 42, look::kInk, false);
  auto& content = look::place(panel, "Content", {0.f, 0.f}, {960.f, 1560.f});
  content.rect.anchorMin = {0.f, 0.f};
  content.rect.anchorMax = {1.f, 1.f};
  content.rect.sizeDelta = {0.f, 0.f};
  content.rect.anchoredPosition = {0.f, 0.f};
  auto& w = content.addComponent<SpinWheel>();
  buildWheel(content, w, 750.f, 700.f);
  buildPrize(content, w, 1195.f);
  SpinWheel* pw = &w;
  DailyRewardDialog* pd = &d;
  // The three buttons share one place: Spin is up at first, and layOutButtons parts the other two
  // when both show.
  w.collectPrizeBtn = &look::addButton(content, "Spin", "بچرخانید", {0.f, 1395.f}, {480.f, 160.f},
                                       ButtonStyle::Primary, [pw] { pw->Spin(); })
                           .node();
  w.videoPrizeBtn = &look::addButton(content, "Video", "یک دور دیگر با ویدیو", {0.f, 1395.f},
                                     {620.f, 160.f}, ButtonStyle::Accent, [pw] { pw->TryAds(); })
                         .node();
  w.continueGameBtn = &look::addButton(content, "Continue", "ادامه", {0.f, 1395.f}, {480.f, 160.f},
                                       ButtonStyle::Secondary, [pd] { pd->CloseClick(); })
                           .node();
  return std::move(frame.root);
}

std::unique_ptr<engine::Node> makeSpinWheelDialog() {
  auto frame =
      look::makeDialogFrame("SpinWheelDialog", {960.f, 1560.f}, "گردونه‌ی سکه");
  auto& d = frame.root->addComponent<SpinWheelDialog>();
  look::wireClose(frame, d);
  engine::Node& panel = *frame.panel;
  look::addText(panel, "Hint", "سکه کم دارید؟ با دیدن یک ویدیو گردونه را بچرخانید.", {0.f, 330.f},
                {820.f, 90.f}, 40, look::kInk, false);
  auto& content = look::place(panel, "Content", {0.f, 0.f}, {960.f, 1560.f});
  content.rect.anchorMin = {0.f, 0.f};
  content.rect.anchorMax = {1.f, 1.f};
  content.rect.sizeDelta = {0.f, 0.f};
  content.rect.anchoredPosition = {0.f, 0.f};
  auto& w = content.addComponent<SpinWheel_>();
  buildWheel(content, w, 750.f, 700.f);
  buildPrize(content, w, 1195.f);
  SpinWheel_* pw = &w;
  SpinWheelDialog* pd = &d;
  w.videoPrizeBtn = &look::addButton(content, "Video", "دیدن ویدیو و چرخاندن", {0.f, 1395.f},
                                     {620.f, 160.f}, ButtonStyle::Accent, [pw] { pw->TryAds(); })
                         .node();
  w.continueGameBtn = &look::addButton(content, "Continue", "ادامه", {0.f, 1395.f}, {480.f, 160.f},
                                       ButtonStyle::Secondary, [pd] { pd->CloseClick(); })
                           .node();
  return std::move(frame.root);
}

}  // namespace quillo
