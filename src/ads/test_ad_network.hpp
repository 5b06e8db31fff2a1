#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "ads/ad_network.hpp"
#include "engine/component.hpp"
#include "engine/inspector.hpp"
#include "engine/random.hpp"
#include "online/online_settings.hpp"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace quillo::ads {

class TestAdScreen;

// The desktop's ad network: a load succeeds after the configured delay with
// the configured fill rate, and fails at once without internet (the
// connectivity probe); a shown ad is a full-screen Persian test ad above
// everything with a countdown, closed early (no reward) or after its end.
class TestAdNetwork : public AdNetwork {
 public:
  explicit TestAdNetwork(online::AdSettings settings, std::uint64_t seed = 1);
  ~TestAdNetwork() override;

  std::string_view Name() const override { return "test"; }
  void SetEvents(AdEvents events) override { events_ = std::move(events); }
  void Cache(AdType type) override;
  bool IsLoaded(AdType type) const override;
  bool IsPrecache(AdType type) const override;
  bool Show(AdType type) override;
  bool IsShowing() const override { return showing_.has_value(); }

  // The driver's and the tests' hands on the ad that shows: watched to the
  // end at once, closed early, or failing.
  void FinishShowing();
  void CloseShowing();
  void FailShowing();
  // The player's early close (the back key or the skip button): a video still
  // running asks first, since closing it gives nothing; anything else closes.
  void AskToClose();
  void ResumeShowing();
  bool asking() const { return showing_ && showing_->asking; }
  // Seconds left of the showing video (0 when done or none).
  double countdown() const { return showing_ ? showing_->left : 0.0; }
  std::optional<AdType> showingType() const;

  // Runs the timers and hands the reports over; the scene component calls it
  // once a frame with the unscaled frame time.
  void Tick(double dt);
  online::AdSettings& settings() { return settings_; }

 private:
  struct Slot {
    bool loaded = false;
    bool loading = false;
    double wait = 0.0;  // until the load answers, once online
    bool probed = false;
  };
  struct Showing {
    AdType type;
    double left = 0.0;
    bool done = false;
    bool asking = false;  // the early-close question is up; the video waits
  };
  Slot& slot(AdType t) { return t == AdType::Interstitial ? interstitial_ : rewarded_; }
  const Slot& slot(AdType t) const { return t == AdType::Interstitial ? interstitial_ : rewarded_; }
  void later(std::function<void()> report) { reports_.push_back(std::move(report)); }
  void close(bool finished);

  online::AdSettings settings_;
  AdEvents events_;
  engine::Random random_;
  Slot rewarded_;
  Slot interstitial_;
  std::optional<Showing> showing_;
  std::deque<std::function<void()>> reports_;
  std::unique_ptr<TestAdScreen> screen_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The test network's clock and its place in the driver: ticks the network,
// publishes state["ads"], and takes the driver command "ad" {"action":
// "finish" | "close" | "fail"}. Lives on the persistent services.
class TestAdNetworkDriver : public engine::Component {
 public:
  TestAdNetwork* network = nullptr;
  void awake() override;
  void update() override;

 private:
  engine::Inspector::Token state_;
  engine::Inspector::Token command_;
};

}  // namespace quillo::ads
