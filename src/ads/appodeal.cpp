/*
 * Offers Appodeal's static calls on top of whichever network is installed. Calls go down to the
 * current network, looked up afresh each time; its reports come back through one subscription and
 * are passed to the listener for their ad type. One shared state holds the listeners, the
 * subscription and the settings. Until initialize has run with a key, caching and showing do
 * nothing.
 */
#include "ads/appodeal.hpp"

#include <spdlog/spdlog.h>

#include "ads/networks.hpp"

namespace quillo::ads {
namespace {

struct State {
  bool initialized = false;
  bool autoCache = true;
  int types = 0;
  // Not owned: a listener must outlive its registration or be replaced with null first.
  RewardedVideoCallbacks* rewarded = nullptr;
  InterstitialCallbacks* interstitial = nullptr;
  Networks::Subscription subscription = 0;
};

State& state() {
  static State s;
  return s;
}

// An ad type is a bit mask and one shared bit is enough: 131 matches both 3 and 128, while 3 & 128
// is 0, so the two types do not mix.
bool wants(int adTypes, AdType type) {
  return (adTypes & static_cast<int>(type)) != 0;
}

// Subscription ids start at 1, so 0 means none yet. Dropping the old one keeps a repeated
// initialize from delivering each report twice. The handlers look up the listeners when a report
// arrives, so those can be set before or after this.
void subscribe() {
  if (state().subscription) {
    Networks::Unsubscribe(state().subscription);
  }
  AdEvents e;
  e.loaded = [](AdType t) {
    AdNetwork* n = Networks::Current();
    const bool pre = n && n->IsPrecache(t);
    if (t == AdType::RewardedVideo && state().rewarded) {
      state().rewarded->onRewardedVideoLoaded(pre);
    } else if (t == AdType::Interstitial && state().interstitial) {
      state().interstitial->onInterstitialLoaded(pre);
    }
  };
  // The listener interface has no parameter for a reason, so the load error is dropped here.
  e.loadFailed = [](AdType t, LoadError) {
    if (t == AdType::RewardedVideo && state().rewarded) {
      state().rewarded->onRewardedVideoFailedToLoad();
    } else if (t == AdType::Interstitial && state().interstitial) {
      state().interstitial->onInterstitialFailedToLoad();
    }
  };
  e.shown = [](AdType t) {
    if (t == AdType::RewardedVideo && state().rewarded) {
      state().rewarded->onRewardedVideoShown();
    } else if (t == AdType::Interstitial && state().interstitial) {
      state().interstitial->onInterstitialShown();
    }
  };
  e.showFailed = [](AdType t) {
    if (t == AdType::RewardedVideo && state().rewarded) {
      state().rewarded->onRewardedVideoShowFailed();
    } else if (t == AdType::Interstitial && state().interstitial) {
      state().interstitial->onInterstitialShowFailed();
    }
  };
  e.closed = [](AdType t, bool finished) {
    if (t == AdType::RewardedVideo && state().rewarded) {
      // Finished goes out before closed, so the listener can pay the reward while it still holds
      // the request.
      if (finished) {
        state().rewarded->onRewardedVideoFinished(1.0, "coins");
      }
      state().rewarded->onRewardedVideoClosed(finished);
    } else if (t == AdType::Interstitial && state().interstitial) {
      state().interstitial->onInterstitialClosed();
    }
  };
  state().subscription = Networks::Subscribe(std::move(e));
}

}  // namespace

// The flag is read only in initialize, so a later change waits for the next one. Rewarded videos
// ignore it.
void Appodeal::setAutoCache(int adTypes, bool autoCache) {
  if (wants(adTypes, AdType::Interstitial)) {
    state().autoCache = autoCache;
  }
}

void Appodeal::initialize(const std::string& appKey, int adTypes, bool hasConsent) {
  if (appKey.empty()) {
    spdlog::warn("Appodeal: no application key; ads stay off");
    return;
  }
  state().initialized = true;
  state().types = adTypes;
  subscribe();
  spdlog::info("Appodeal: initialised for types {} (consent {})", adTypes, hasConsent);
  if (AdNetwork* n = Networks::Current()) {
    // Rewarded videos are always kept ready; interstitials only when auto-caching.
    if (wants(adTypes, AdType::RewardedVideo)) {
      n->Cache(AdType::RewardedVideo);
    }
    if (wants(adTypes, AdType::Interstitial) && state().autoCache) {
      n->Cache(AdType::Interstitial);
    }
  }
}

void Appodeal::setInterstitialCallbacks(InterstitialCallbacks* listener) {
  state().interstitial = listener;
}

void Appodeal::setRewardedVideoCallbacks(RewardedVideoCallbacks* listener) {
  state().rewarded = listener;
}

// Needs a network too, so it turns false again when null is installed.
bool Appodeal::isInitialized() {
  return state().initialized && Networks::Current() != nullptr;
}

bool Appodeal::isLoaded(int adTypes) {
  AdNetwork* n = Networks::Current();
  if (!state().initialized || !n) {
    return false;
  }
  return (wants(adTypes, AdType::RewardedVideo) && n->IsLoaded(AdType::RewardedVideo)) ||
         (wants(adTypes, AdType::Interstitial) && n->IsLoaded(AdType::Interstitial));
}

// With both types in the mask only the rewarded video is asked about.
bool Appodeal::isPrecache(int adTypes) {
  AdNetwork* n = Networks::Current();
  if (!state().initialized || !n) {
    return false;
  }
  return wants(adTypes, AdType::RewardedVideo) ? n->IsPrecache(AdType::RewardedVideo)
                                               : n->IsPrecache(AdType::Interstitial);
}

void Appodeal::cache(int adTypes) {
  AdNetwork* n = Networks::Current();
  if (!state().initialized || !n) {
    return;
  }
  if (wants(adTypes, AdType::RewardedVideo)) {
    n->Cache(AdType::RewardedVideo);
  }
  if (wants(adTypes, AdType::Interstitial)) {
    n->Cache(AdType::Interstitial);
  }
}

bool Appodeal::show(int adTypes) {
  AdNetwork* n = Networks::Current();
  if (!state().initialized || !n || n->IsShowing()) {
    return false;
  }
  // One ad per call, rewarded first: a mask of 131 with only an interstitial loaded shows nothing
  // and returns false.
  const AdType t =
      wants(adTypes, AdType::RewardedVideo) ? AdType::RewardedVideo : AdType::Interstitial;
  return n->IsLoaded(t) && n->Show(t);
}

}  // namespace quillo::ads
