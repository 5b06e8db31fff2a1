#pragma once

#include <string>

namespace quillo::ads {

// What the game hears of rewarded videos through the Appodeal facade.
class RewardedVideoCallbacks {
 public:
  virtual ~RewardedVideoCallbacks() = default;
  virtual void onRewardedVideoLoaded(bool isPrecache) = 0;
  virtual void onRewardedVideoFailedToLoad() = 0;
  virtual void onRewardedVideoShowFailed() = 0;
  virtual void onRewardedVideoShown() = 0;
  // Once per video watched to its end.
  virtual void onRewardedVideoFinished(double amount, const std::string& name) = 0;
  virtual void onRewardedVideoClosed(bool finished) = 0;
  virtual void onRewardedVideoExpired() {}
  virtual void onRewardedVideoClicked() {}
};

class InterstitialCallbacks {
 public:
  virtual ~InterstitialCallbacks() = default;
  virtual void onInterstitialLoaded(bool isPrecache) = 0;
  virtual void onInterstitialFailedToLoad() = 0;
  virtual void onInterstitialShowFailed() = 0;
  virtual void onInterstitialShown() = 0;
  virtual void onInterstitialClosed() = 0;
  virtual void onInterstitialClicked() {}
  virtual void onInterstitialExpired() {}
};

// The Appodeal network's calls, over the network installed for the run.
struct Appodeal {
  static constexpr int INTERSTITIAL = 3;
  static constexpr int REWARDED_VIDEO = 128;

  static void setAutoCache(int adTypes, bool autoCache);
  static void initialize(const std::string& appKey, int adTypes, bool hasConsent);
  static void setInterstitialCallbacks(InterstitialCallbacks* listener);
  static void setRewardedVideoCallbacks(RewardedVideoCallbacks* listener);
  static bool isLoaded(int adTypes);
  static bool isPrecache(int adTypes);
  static void cache(int adTypes);
  static bool show(int adTypes);
  // True once initialize ran with a key.
  static bool isInitialized();
};

}  // namespace quillo::ads
