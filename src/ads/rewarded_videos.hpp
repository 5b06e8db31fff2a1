#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace quillo::ads {

// Where a rewarded video is asked for; the network may fill each on its own.
inline constexpr std::string_view kDailyWheelPlacement = "DailyReward";
inline constexpr std::string_view kVideoWheelPlacement = "SpinWheel";
inline constexpr std::string_view kHintPlacement = "Hint";

// What the game needs of an ad network for rewarded videos.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  // A short name for logs and the driver's state.
  virtual std::string_view Name() const = 0;
  // True when a video for the placement can be shown now.
  virtual bool IsLoaded(std::string_view placement) const = 0;
  // True while a video covers the screen (the puzzle then ignores the wheel).
  virtual bool IsShowing() const = 0;
  // Starts a video. `on_rewarded` runs at most once, on the game's thread, in a
  // later frame and only after a full view. False when nothing could be shown.
  virtual bool Show(std::string_view placement, std::function<void()> on_rewarded) = 0;
};

// The game's rewarded videos, through the one network installed for the run.
// With none installed no video is ever ready, and the features fall back to
// their no-video paths (the wheel's continue button, the paid hint).
class RewardedVideos {
 public:
  // Installs the network; nullptr removes it.
  static void Install(std::unique_ptr<AdNetwork> network);
  static AdNetwork* Network();
  static std::string_view NetworkName();

  static bool IsLoaded(std::string_view placement);
  static bool IsShowing();
  // Shows a video for the placement when one is loaded; false (logged) otherwise.
  static bool Show(std::string_view placement, std::function<void()> on_rewarded);
};

}  // namespace quillo::ads
