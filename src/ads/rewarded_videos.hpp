#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ads/ad_network.hpp"
#include "engine/component.hpp"
#include "engine/inspector.hpp"

namespace quillo::ads {

// Where a rewarded video is asked for. Each request carries its own reward.
inline constexpr std::string_view kDailyWheelPlacement = "DailyReward";
inline constexpr std::string_view kVideoWheelPlacement = "SpinWheel";
inline constexpr std::string_view kHintPlacement = "Hint";
inline constexpr std::string_view kShopPlacement = "Shop";
inline constexpr std::string_view kWinPlacement = "Win";

// True for the placements whose rewards count against the daily allowance
// (hints and coins; the wheels keep their own daily rule).
bool UsesAllowance(std::string_view placement);

// The game's rewarded videos. A request shows the loaded video at once, or
// waits for one (a loading panel that can always be left) up to
// kNoVideoWaitSec; a finished video rewards only the request that asked for
// it, once; a closed, failed or missing video rewards nothing and tells the
// player once (or hands over to the caller's own "no video" path).
class RewardedVideos {
 public:
  static constexpr double kNoVideoWaitSec = 10.0;
  static constexpr int kDailyAllowance = 3;

  // Installs the network and starts the videos and interstitials on it with
  // the settings' key; null removes it.
  static void Install(std::unique_ptr<AdNetwork> network);
  static std::string_view NetworkName();

  // A video is ready now and, for an allowance placement, allowance is left.
  static bool IsLoaded(std::string_view placement);
  // A video or an interstitial covers the screen (the wheel then ignores the pointer).
  static bool IsShowing();
  // Asks for a video. `on_no_video` replaces the game's own "no video"
  // message when the caller has a path of its own. False when the request was
  // refused at once (allowance used up, no network).
  static bool Show(std::string_view placement, std::function<void()> on_rewarded,
                   std::function<void()> on_no_video = nullptr);
  // The loading panel is up, waiting for a video.
  static bool Waiting();
  static void CancelWaiting();
  // What is left of today's allowance.
  static int AllowanceLeft();
  // The placement of the last reward given ("" before any).
  static const std::string& LastReward();

  // Runs the wait's clock; the services' component calls it every frame.
  static void Tick(double dt);
};

// The rewarded videos' clock and their part of the driver's state
// (state["ads"]: network, allowance, waiting, last reward). Lives on the
// persistent services.
class RewardedVideosClock : public engine::Component {
 public:
  void awake() override;
  void update() override;

 private:
  engine::Inspector::Token state_;
};

}  // namespace quillo::ads
