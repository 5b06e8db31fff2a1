#include "ads/test_ad_network.hpp"

#include <cmath>
#include <string>
#include <utility>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/ui/backdrop.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/back_key.hpp"
#include "framework/dialog_look.hpp"
#include "framework/persian_label.hpp"
#include "online/connectivity_probe.hpp"
#include "platform/http_transport.hpp"
#include "text/digits.hpp"

namespace quillo::ads {

namespace {

// Tells the screen when its node goes with the app, so it never touches it after.
class NodeLife : public engine::Component {
 public:
  // Shared with TestAdScreen, so the flag can still be read after the node and this component are
  // gone.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  void onDestroy() override { *alive = false; }
};

}  // namespace

// The full-screen test ad: a dark page over everything that takes every tap,
// its countdown, a small early-close button, and the close button at the end.
class TestAdScreen {
 public:
  TestAdScreen(TestAdNetwork& network, AdType type) {
    engine::App* app = engine::App::instance();
    if (app == nullptr) {
      return;
    }
    auto& root = app->scenes().persistentRoot().addChild("TestAd");
    root.sortingOrder = 30000;
    root.rect.stretch();
    root.addComponent<engine::Image>(engine::Color{24, 16, 48, 250});
    root.addComponent<engine::Button>();  // every tap stops here
    // The page and the game beneath stand still while the ad shows: once
    // still, that frame is held and copied whole, under the live countdown.
    root.addComponent<engine::Backdrop>();
    node_ = &root;
    alive_ = root.addComponent<NodeLife>().alive;
    const bool video = type == AdType::RewardedVideo;
    look::addText(root, "Title", video ? "ویدیوی آزمایشی" : "آگهی آزمایشی", {0.f, 700.f},
                  {900.f, 140.f}, 80, look::kWhite, true);
    look::addText(
        root, "Body",
        "این آگهی برای آزمودن بازی است و چیزی نمی‌فروشد.",
        {0.f, 840.f}, {900.f, 120.f}, 44, engine::Color{220, 210, 250, 255});
    countdown_ = &look::addText(root, "Countdown", "", {0.f, 1040.f}, {400.f, 200.f}, 120,
                                look::kGold, true);
    skip_ = &look::addButton(root, "Skip", "رد کردن", {-360.f, 120.f}, {300.f, 100.f},
                             look::ButtonStyle::Secondary, [&network] { network.AskToClose(); })
                 .node();
    close_ = &look::addButton(root, "Close", "بستن", {0.f, 1400.f}, {450.f, 150.f},
                              look::ButtonStyle::Primary, [&network] { network.FinishShowing(); })
                  .node();
    close_->setActive(false);
    if (video) {
      // Closing a video before its end gives nothing; the player is told so first.
      engine::Node& ask = root.addChild("Question");
      ask.rect.stretch();
      ask.addComponent<engine::Image>(engine::Color{0, 0, 0, 200});
      ask.addComponent<engine::Button>();
      look::addText(
          ask, "Message",
          "اگر ویدیو را پیش از پایانش ببندید، جایزه‌ای "
          "نمی‌گیرید.",
          {0.f, 860.f}, {860.f, 240.f}, 52, look::kWhite, true, true);
      look::addButton(ask, "Resume", "ادامه‌ی ویدیو", {200.f, 1120.f}, {380.f, 140.f},
                      look::ButtonStyle::Primary, [&network] { network.ResumeShowing(); });
      look::addButton(ask, "Leave", "بستن بی‌جایزه", {-200.f, 1120.f}, {380.f, 140.f},
                      look::ButtonStyle::Danger, [&network] { network.CloseShowing(); });
      ask.setActive(false);
      question_ = &ask;
    }
  }
  bool backPressed() { return hold_.take(); }
  void ask(bool on) {
    if (question_ && node_ && *alive_) {
      question_->setActive(on);
    }
  }
  ~TestAdScreen() {
    if (node_ && *alive_) {
      node_->destroy();
    }
  }
  void show(double left, bool done) {
    if (!node_ || !*alive_) {
      return;
    }
    if (countdown_) {
      const auto seconds = static_cast<std::int64_t>(std::ceil(left));
      setPersianText(*countdown_, done ? std::string() : text::displayNumber(seconds));
    }
    if (skip_) {
      skip_->setActive(!done);
    }
    if (close_) {
      close_->setActive(done);
    }
  }

 private:
  engine::Node* node_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(false);
  engine::Text* countdown_ = nullptr;
  engine::Node* skip_ = nullptr;
  engine::Node* close_ = nullptr;
  engine::Node* question_ = nullptr;
  BackKey::Hold hold_;
};

// One generator serves both the fill and the show-failure draws, so a seed repeats a run only if
// loads and shows come in the same order.
TestAdNetwork::TestAdNetwork(online::AdSettings settings, std::uint64_t seed)
    : settings_(std::move(settings)) {
  random_.seed(seed);
}

// A probe may answer after the network is gone; its callback holds a copy of this flag and checks
// it before touching any member.
TestAdNetwork::~TestAdNetwork() {
  *alive_ = false;
}

// Does nothing when the slot is loaded or loading, so repeated calls neither restart the delay nor
// report again.
void TestAdNetwork::Cache(AdType type) {
  Slot& s = slot(type);
  if (s.loaded || s.loading) {
    return;
  }
  s.loading = true;
  s.probed = false;
  s.wait = settings_.load_delay_sec;
  const std::string& probe = online::settings().probe_url;
  // With no page to probe the network counts as offline: the slot is freed at once and the failure
  // goes out with the next Tick.
  if (probe.empty()) {
    s.loading = false;
    later([this, type] {
      spdlog::info("ads: test network offline (no probe page); no {} ad",
                   type == AdType::RewardedVideo ? "video" : "interstitial");
      if (events_.loadFailed) {
        events_.loadFailed(type, LoadError::NoInternet);
      }
    });
    return;
  }
  online::ConnectivityProbe::run(platform::defaultHttp(),
                                 [this, type, alive = alive_](bool online) {
                                   if (!*alive) {
                                     return;
                                   }
                                   Slot& s2 = slot(type);
                                   if (!online) {
                                     s2.loading = false;
                                     spdlog::info("ads: test network offline; no ad loaded");
                                     if (events_.loadFailed) {
                                       events_.loadFailed(type, LoadError::NoInternet);
                                     }
                                     return;
                                   }
                                   // Only now does Tick start counting the delay, so the time the
                                   // probe took comes on top of load_delay_sec.
                                   s2.probed = true;
                                 });
}

bool TestAdNetwork::IsLoaded(AdType type) const {
  return slot(type).loaded;
}

bool TestAdNetwork::IsPrecache(AdType type) const {
  return slot(type).loaded && settings_.precache;
}

std::optional<AdType> TestAdNetwork::showingType() const {
  if (!showing_) {
    return std::nullopt;
  }
  return showing_->type;
}

// False means refused: nothing loaded, or another ad on screen. True means a report will follow,
// which can also be showFailed. The loaded ad is used up either way, so the caller needs a new
// Cache.
bool TestAdNetwork::Show(AdType type) {
  Slot& s = slot(type);
  if (!s.loaded || showing_) {
    return false;
  }
  s.loaded = false;
  // With a rate of 0.2, a draw of 0.1 fails and a draw of 0.5 shows the ad.
  if (random_.value() < settings_.show_fail_rate) {
    later([this, type] {
      spdlog::info("ads: the test ad failed to show");
      if (events_.showFailed) {
        events_.showFailed(type);
      }
    });
    return true;
  }
  // A negative length counts as 0, and then the close button is there from the start.
  showing_ = Showing{type, std::max(0.0, settings_.video_sec), false};
  screen_ = std::make_unique<TestAdScreen>(*this, type);
  screen_->show(showing_->left, showing_->left <= 0.0);
  later([this, type] {
    if (events_.shown) {
      events_.shown(type);
    }
  });
  return true;
}

// The type is copied before the showing state is reset. That reset makes a second close do
// nothing, so a shown ad reports closed at most once.
void TestAdNetwork::close(bool finished) {
  if (!showing_) {
    return;
  }
  const AdType type = showing_->type;
  showing_.reset();
  screen_.reset();
  later([this, type, finished] {
    spdlog::info("ads: the test ad was closed {}", finished ? "after its end" : "during the video");
    if (events_.closed) {
      events_.closed(type, finished);
    }
  });
}

// Counts as a full view however much time is left, which lets the driver skip the wait.
void TestAdNetwork::FinishShowing() {
  close(true);
}

// Once the countdown is over, an early close is treated as a finished view, so the reward isn't
// lost.
void TestAdNetwork::CloseShowing() {
  if (showing_ && showing_->done) {
    close(true);
    return;
  }
  close(false);
}

void TestAdNetwork::AskToClose() {
  if (!showing_) {
    return;
  }
  if (showing_->done || showing_->type != AdType::RewardedVideo) {
    CloseShowing();
    return;
  }
  showing_->asking = true;
  if (screen_) {
    screen_->ask(true);
  }
}

void TestAdNetwork::ResumeShowing() {
  if (showing_ && showing_->asking) {
    showing_->asking = false;
    if (screen_) {
      screen_->ask(false);
    }
  }
}

// Fails the ad on screen, or, with none showing, every load still under way. An idle or loaded
// slot is left alone.
void TestAdNetwork::FailShowing() {
  if (showing_) {
    const AdType type = showing_->type;
    showing_.reset();
    screen_.reset();
    later([this, type] {
      if (events_.showFailed) {
        events_.showFailed(type);
      }
    });
    return;
  }
  // Nothing on screen: the next load fails instead.
  for (AdType t : {AdType::RewardedVideo, AdType::Interstitial}) {
    Slot& s = slot(t);
    if (s.loading) {
      // Clearing this stops Tick from finishing the same load later.
      s.loading = false;
      later([this, t] {
        if (events_.loadFailed) {
          events_.loadFailed(t, LoadError::NoFill);
        }
      });
    }
  }
}

void TestAdNetwork::Tick(double dt) {
  for (AdType t : {AdType::RewardedVideo, AdType::Interstitial}) {
    Slot& s = slot(t);
    if (!s.loading || !s.probed) {
      continue;
    }
    s.wait -= dt;
    if (s.wait > 0.0) {
      continue;
    }
    s.loading = false;
    if (random_.value() < settings_.fill_rate) {
      s.loaded = true;
      if (events_.loaded) {
        events_.loaded(t);
      }
    } else {
      spdlog::info("ads: the test network had no ad to fill");
      if (events_.loadFailed) {
        events_.loadFailed(t, LoadError::NoFill);
      }
    }
  }
  // The back key belongs to the ad on screen: a second press on the question
  // goes back to the video.
  if (showing_ && screen_ && screen_->backPressed()) {
    if (showing_->asking) {
      ResumeShowing();
    } else {
      AskToClose();
    }
  }
  if (showing_ && !showing_->done && !showing_->asking) {
    showing_->left = std::max(0.0, showing_->left - dt);
    showing_->done = showing_->left <= 0.0;
    if (screen_) {
      screen_->show(showing_->left, showing_->done);
    }
  }
  // Reports made this frame or before go out now, one frame after their cause.
  auto due = std::move(reports_);
  reports_.clear();
  for (auto& report : due) {
    report();
  }
}

void TestAdNetworkDriver::awake() {
  state_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    if (!network) {
      return;
    }
    auto type = network->showingType();
    state["ads"]["network"] = "test";
    state["ads"]["loaded"] = {{"rewarded", network->IsLoaded(AdType::RewardedVideo)},
                              {"interstitial", network->IsLoaded(AdType::Interstitial)}};
    state["ads"]["showing"] = network->IsShowing();
    state["ads"]["countdown"] = network->countdown();
    state["ads"]["asking"] = network->asking();
    state["ads"]["type"] = !type                            ? ""
                           : *type == AdType::RewardedVideo ? "rewarded"
                                                            : "interstitial";
  });
  command_ = engine::Inspector::shared().addCommand("ad", [this](const nlohmann::json& cmd) {
    const std::string action = cmd.value("action", std::string());
    if (!network) {
      return nlohmann::json{{"ok", false}, {"error", "no test ad network"}};
    }
    if (action == "finish") {
      network->FinishShowing();
    } else if (action == "close") {
      network->CloseShowing();
    } else if (action == "fail") {
      network->FailShowing();
    } else {
      return nlohmann::json{{"ok", false}, {"error", "ad needs \"action\": finish, close or fail"}};
    }
    return nlohmann::json{{"ok", true}};
  });
}

void TestAdNetworkDriver::update() {
  if (network) {
    // Unscaled time keeps loads and the countdown running while the game's own time is slowed or
    // paused.
    network->Tick(engine::App::get().time().unscaledDeltaTime);
  }
}

}  // namespace quillo::ads
