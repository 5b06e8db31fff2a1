/*
 * Stands in for an ad network so that tests decide when ads load, show, fail and close. State
 * flags change at once, while the matching events wait in a queue until Deliver() runs them.
 * ScopedFakeAds installs the fake in RewardedVideos and gives the test access to it.
 */
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_network.hpp"
#include "ads/rewarded_videos.hpp"
#include "online/online_settings.hpp"

namespace testsupport {

// A scripted ad network: the test fills, fails, finishes or closes ads, and the
// reports go out when it calls Deliver() (as a real network's come later).
class FakeAdNetwork : public quillo::ads::AdNetwork {
 public:
  using AdType = quillo::ads::AdType;
  std::vector<std::string> calls;  // "cache rewarded", "show rewarded", ...
  bool fillOnCache = false;        // a cache answers "loaded" at the next Deliver()

  std::string_view Name() const override { return "fake"; }
  void SetEvents(quillo::ads::AdEvents events) override { events_ = std::move(events); }
  void Cache(AdType t) override {
    calls.push_back("cache " + name(t));
    // The ad counts as loaded from this point; only the loaded event waits for Deliver().
    if (fillOnCache) {
      Fill(t);
    }
  }
  bool IsLoaded(AdType t) const override { return loaded(t); }
  bool IsPrecache(AdType) const override { return false; }
  bool Show(AdType t) override {
    calls.push_back("show " + name(t));
    // A refused show is still recorded in calls, but queues no event.
    if (!loaded(t) || showing_) {
      return false;
    }
    // Showing uses the ad up, so another Show() of this type needs a new Fill().
    loaded(t) = false;
    showing_ = true;
    type_ = t;
    later([this, t] {
      if (events_.shown) {
        events_.shown(t);
      }
    });
    return true;
  }
  bool IsShowing() const override { return showing_; }

  void Fill(AdType t = AdType::RewardedVideo) {
    loaded(t) = true;
    later([this, t] {
      if (events_.loaded) {
        events_.loaded(t);
      }
    });
  }
  void FailLoad(quillo::ads::LoadError why, AdType t = AdType::RewardedVideo) {
    later([this, t, why] {
      if (events_.loadFailed) {
        events_.loadFailed(t, why);
      }
    });
  }
  void Finish() { end(true); }
  void CloseEarly() { end(false); }
  // Unlike end(), this does not require an ad on screen. It reports the type last shown, or
  // RewardedVideo before any show.
  void FailShow() {
    showing_ = false;
    later([this, t = type_] {
      if (events_.showFailed) {
        events_.showFailed(t);
      }
    });
  }
  void Deliver() {
    // The queue is emptied before the callbacks run, because they may queue more. If a closed
    // handler calls Cache() with fillOnCache set, its loaded event goes out at the next Deliver(),
    // not this one.
    auto due = std::move(queue_);
    queue_.clear();
    for (auto& fn : due) {
      fn();
    }
  }

 private:
  static std::string name(AdType t) {
    return t == AdType::RewardedVideo ? "rewarded" : "interstitial";
  }
  bool& loaded(AdType t) { return t == AdType::RewardedVideo ? rewarded_ : interstitial_; }
  bool loaded(AdType t) const { return t == AdType::RewardedVideo ? rewarded_ : interstitial_; }
  void later(std::function<void()> fn) { queue_.push_back(std::move(fn)); }
  void end(bool finished) {
    // With nothing showing there is no event, so a second Finish() does not report the ad closed
    // twice.
    if (!showing_) {
      return;
    }
    showing_ = false;
    // The type is copied now, since another Show() before Deliver() could change type_.
    later([this, t = type_, finished] {
      if (events_.closed) {
        events_.closed(t, finished);
      }
    });
  }

  quillo::ads::AdEvents events_;
  std::deque<std::function<void()>> queue_;
  bool rewarded_ = false;
  bool interstitial_ = false;
  bool showing_ = false;
  AdType type_ = AdType::RewardedVideo;
};

// Installs a fake network for the scope (with a key, as the settings give one).
class ScopedFakeAds {
 public:
  ScopedFakeAds() {
    quillo::online::settings().ads.appodeal_key = "test-key";
    auto fake = std::make_unique<FakeAdNetwork>();
    // The raw pointer is taken before the move, which leaves the unique_ptr empty.
    fake_ = fake.get();
    quillo::ads::RewardedVideos::Install(std::move(fake));
  }
  ~ScopedFakeAds() {
    quillo::ads::RewardedVideos::Install(nullptr);
    quillo::online::settings().ads.appodeal_key.clear();
  }
  ScopedFakeAds(const ScopedFakeAds&) = delete;
  ScopedFakeAds& operator=(const ScopedFakeAds&) = delete;
  FakeAdNetwork& operator*() const { return *fake_; }
  FakeAdNetwork* operator->() const { return fake_; }

 private:
  // Not owned here: ownership was passed to Install().
  FakeAdNetwork* fake_;
};

}  // namespace testsupport
