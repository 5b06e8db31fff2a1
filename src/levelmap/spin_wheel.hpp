#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "framework/dialog.hpp"
#include "framework/dialog_type.hpp"
#include "platform/obscured.hpp"

namespace engine {
class Node;
class Random;
class Text;
}  // namespace engine

namespace quillo {

class ObjectPooler;

// Which prize table a spin pays from.
enum class SpinTable { DailyFree, DailyAfterVideo, VideoWheel };

// The prize of a sector (1..8) in a table; 0 for a sector that does not exist.
int SpinPrize(SpinTable table, int sector);
// The sector (1..8) of a stop angle in 0..360 degrees; none outside.
std::optional<int> SpinSector(float angle_deg);
// The angle in 0..360 the way the engine reports a rotation: a hair below 0
// reads as 360, so it stays in the last sector.
float SpinNormalize(float angle_deg);
float MoveTowards(float current, float target, float max_delta);

// The wheel's motion, frame by frame: a wind-up to full speed, two seconds at
// full speed, then a smooth slow-down onto a stop angle drawn at random. The
// angle is counter-clockwise positive (the picture turns clockwise as it falls).
class SpinMotion {
 public:
  static constexpr float kMaxVelocity = 700.f;  // degrees per second
  static constexpr float kFullSpeedSec = 2.f;
  enum class Phase { WindUp, FullSpeed, Slowing, Done };

  // Starts from the wheel's present angle.
  void begin(float start_angle_deg);
  // Advances one frame; the generator draws the stop when the slow-down starts.
  void step(float dt_sec, engine::Random& random);

  Phase phase() const { return phase_; }
  bool done() const { return phase_ == Phase::Done; }
  float angle() const { return angle_; }
  float speed() const { return velocity_; }
  float target() const { return target_; }

 private:
  Phase phase_ = Phase::Done;
  float angle_ = 0.f;
  float velocity_ = 0.f;
  float delay_ = 0.f;
  float target_ = 0.f;
};

// Runs a whole spin from an angle with a fixed frame step (tests, tools);
// returns the stop angle in 0..360.
float SimulateSpin(float start_angle_deg, engine::Random& random, float dt_sec = 1.f / 60.f);

// What both wheels share: the picture that turns, the prize label and the
// buttons, the tick sounds that follow the speed, and the award.
class SpinWheelBase : public engine::Component {
 public:
  static constexpr float soundRate = 20.f;

  engine::Node* wheel = nullptr;
  // Sector labels on the wheel, by table sector 1..8 (index 0..7).
  std::array<engine::Text*, 8> sectorLabels{};
  std::vector<std::string> wheelTicks{"spin_tick_1", "spin_tick_2", "spin_tick_3"};
  engine::Text* coinText = nullptr;
  engine::Node* prizeWheelCoin = nullptr;
  engine::Node* continueGameBtn = nullptr;
  engine::Node* videoPrizeBtn = nullptr;
  // Coins that fly from the prize up to the balance when a spin pays.
  ObjectPooler* coinPool = nullptr;
  // Where they fly to, on the canvas: the map bar's balance.
  engine::Vec2 coinTarget{240.f, 110.f};
  static constexpr int kFlyingCoins = 8;
  DialogType adsProcessError = DialogType::adsProcessError;
  DialogShow dialogShow = DialogShow::STACK;
  // The generator of the stop angles; the game's shared one when null.
  engine::Random* random = nullptr;

  platform::ObscuredInt coinMount{0};
  platform::ObscuredBool spinnig{false};
  platform::ObscuredFloat lastTime{-1.f};
  platform::ObscuredInt soundTrackNum{0};
  // How many spins have paid (driver, tests).
  int spinsPaid = 0;

  // The wheel's angle (counter-clockwise degrees), as the picture shows it.
  float angle() const { return angle_; }
  void setAngle(float deg);
  bool spinning() const { return routine_ != 0 && isRoutineRunning(routine_); }
  const SpinMotion& motion() const { return motion_; }

  void onEnable() override;
  void lateUpdate() override { layOutButtons(); }
  void SoundT(float speed);

 protected:
  engine::Routine Spinning(bool free_spin);
  engine::Random& rng();
  void startSpin(bool free_spin);
  void showLabels(SpinTable table);
  // Pays the stop angle's sector from the table and shows the prize.
  void GiveAward(SpinTable table);
  // Sends a handful of pooled coins from the prize to the balance.
  void FlyCoins();
  virtual bool freeSpinStillDue() const { return true; }
  virtual void afterAward(bool free_spin) = 0;
  virtual SpinTable tableFor(bool free_spin) const = 0;
  void noVideo(bool show_continue);
  // Places the video offer and the way on, side by side when both show.
  void layOutButtons();

  float angle_ = 0.f;
  // No video came this time: the dialog shows the way on when it comes back.
  bool no_video_ = false;
  SpinMotion motion_;
  RoutineId routine_ = 0;
};

// The daily wheel of the daily-reward dialog: one free spin claims the day's
// reward; a rewarded video then buys a second spin with a better table.
class SpinWheel : public SpinWheelBase {
 public:
  static inline SpinWheel* instance = nullptr;
  engine::Node* collectPrizeBtn = nullptr;

  // The free-spin button.
  void Spin();
  // The video button.
  void TryAds();
  // The "DailyReward" video was watched.
  void SpinAfterAdsComplete();

  void awake() override;
  void onEnable() override;
  void onDestroy() override;

 protected:
  bool freeSpinStillDue() const override;
  void afterAward(bool free_spin) override;
  SpinTable tableFor(bool free_spin) const override {
    return free_spin ? SpinTable::DailyFree : SpinTable::DailyAfterVideo;
  }
};

// The video wheel: offered when a hint is short of coins; its one spin is paid
// for with a rewarded video.
class SpinWheel_ : public SpinWheelBase {
 public:
  static inline SpinWheel_* instance = nullptr;
  DialogType rewardedPrize = DialogType::RewardedVideoPrize;
  DialogType noInternet = DialogType::NoInternet;
  DialogType noAdsReady = DialogType::noAdsReady;

  void TryAds();
  void SpinAfterAdsComplete();

  void awake() override;
  void onEnable() override;
  void onDestroy() override;

 protected:
  void afterAward(bool) override;
  SpinTable tableFor(bool) const override { return SpinTable::VideoWheel; }
};

class DailyRewardDialog : public Dialog {
 public:
  void CloseClick();
};

class SpinWheelDialog : public Dialog {
 public:
  void CloseClick();
};

std::unique_ptr<engine::Node> makeDailyRewardDialog();
std::unique_ptr<engine::Node> makeSpinWheelDialog();

}  // namespace quillo
