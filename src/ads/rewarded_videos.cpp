#include "ads/rewarded_videos.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include <spdlog/spdlog.h>

#include "ads/appodeal.hpp"
#include "ads/interstitials.hpp"
#include "ads/networks.hpp"
#include "ads/tapligh.hpp"
#include "ads/video_allowance.hpp"
#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "framework/back_key.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/sound.hpp"
#include "online/online_settings.hpp"
#include "player/action_timers.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"

namespace quillo::ads {
namespace {

void showDialog(DialogType type) {
  Sound::Effect(Sound::Others::alert);
  if (DialogController* d = DialogController::instance) {
    d->ShowDialog(type, DialogShow::REPLACE_CURRENT);
  } else {
    spdlog::warn("ads: no dialog manager for {}", dialogTypeName(type));
  }
}

// The loading panel: over everything, with a way out at any time.
class LoadingPanel {
 public:
  LoadingPanel() {
    engine::App* app = engine::App::instance();
    if (!app) {
      return;
    }
    auto& root = app->scenes().persistentRoot().addChild("LoadingAdsPanel");
    root.sortingOrder = 29000;
    root.rect.stretch();
    root.addComponent<engine::Image>(engine::Color{0, 0, 0, 170});
    root.addComponent<engine::Button>();
    look::addText(root, "Text", "در حال آماده کردن ویدیو…", {0.f, 900.f}, {900.f, 120.f}, 56,
                  look::kWhite, true);
    look::addButton(root, "Cancel", "انصراف", {0.f, 1100.f}, {360.f, 120.f},
                    look::ButtonStyle::Danger, [] { RewardedVideos::CancelWaiting(); });
    node_ = &root;
    alive_ = root.addComponent<Life>().alive;
  }
  // The back key leaves the wait, and reaches nothing beneath.
  bool backPressed() { return hold_.take(); }
  ~LoadingPanel() {
    if (node_ && *alive_) {
      node_->destroy();
    }
  }

 private:
  class Life : public engine::Component {
   public:
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    void onDestroy() override { *alive = false; }
  };
  engine::Node* node_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(false);
  BackKey::Hold hold_;
};

// Lives on the root of the scene that asked for a video; a reward for a scene
// that has gone is dropped.
class AskerLife : public engine::Component {
 public:
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  void onDestroy() override { *alive = false; }
};

std::shared_ptr<bool> askingScene() {
  engine::App* app = engine::App::instance();
  engine::Scene* scene = app ? app->scenes().activeScene() : nullptr;
  if (!scene) {
    return std::make_shared<bool>(true);
  }
  AskerLife* life = scene->root().getComponent<AskerLife>();
  if (!life) {
    life = &scene->root().addComponent<AskerLife>();
  }
  return life->alive;
}

struct Request {
  std::string placement;
  std::function<void()> on_rewarded;
  std::function<void()> on_no_video;
  std::shared_ptr<bool> asker = askingScene();
};

// The manager of the rewarded videos: the Appodeal facade's listener.
class Manager final : public RewardedVideoCallbacks, public InterstitialCallbacks {
 public:
  std::optional<Request> showing;  // the request whose video is on screen
  std::optional<Request> waiting;  // the request waiting for a video
  double wait_left = 0.0;
  std::unique_ptr<LoadingPanel> panel;
  // Placement of the last video watched to its end.
  std::string last_reward;
  // Reason for the latest failed rewarded load; cleared when one loads.
  std::optional<LoadError> last_load_error;
  Networks::Subscription errors = 0;

  void noVideo(Request& r, DialogType dialog) {
    if (!*r.asker) {
      spdlog::info("ads: no video for {}, and the screen that asked for it is gone", r.placement);
      return;
    }
    if (r.on_no_video) {
      r.on_no_video();
    } else {
      showDialog(dialog);
    }
  }
  void stopWaiting() {
    waiting.reset();
    panel.reset();
  }
  void startShow(Request r) {
    if (!Appodeal::show(Appodeal::REWARDED_VIDEO)) {
      spdlog::info("ads: the video for {} could not be shown", r.placement);
      noVideo(r, DialogType::adsProcessError);
      return;
    }
    showing = std::move(r);
  }

  void onRewardedVideoLoaded(bool) override {
    if (waiting) {
      Request r = std::move(*waiting);
      stopWaiting();
      startShow(std::move(r));
    }
  }
  void onRewardedVideoFailedToLoad() override {
    spdlog::info("Appodeal. Video failed");
    if (waiting) {
      Request r = std::move(*waiting);
      stopWaiting();
      const bool offline = last_load_error == LoadError::NoInternet;
      if (offline && !r.on_no_video) {
        showDialog(DialogType::NoInternet);
      } else {
        noVideo(r, DialogType::adsProcessError);
      }
    }
  }
  void onRewardedVideoShowFailed() override {
    spdlog::info("Appodeal. RewardedVideo show failed");
    if (showing) {
      Request r = std::move(*showing);
      showing.reset();
      noVideo(r, DialogType::adsProcessError);
    }
    Appodeal::cache(Appodeal::REWARDED_VIDEO);
  }
  void onRewardedVideoShown() override { spdlog::info("Appodeal. Video shown"); }
  void onRewardedVideoFinished(double amount, const std::string& name) override {
    spdlog::info("Appodeal. Reward: {} {}", amount, name);
    if (!showing) {
      spdlog::warn("ads: a finished video with no request waiting for it; no reward");
      return;
    }
    Request r = std::move(*showing);
    showing.reset();
    if (!*r.asker) {
      spdlog::info("ads: the reward for {} is dropped: the screen that asked for it is gone",
                   r.placement);
      return;
    }
    if (UsesAllowance(r.placement)) {
      VideoAllowance::Use();
    }
    last_reward = r.placement;
    if (r.on_rewarded) {
      r.on_rewarded();
    }
  }
  void onRewardedVideoClosed(bool finished) override {
    spdlog::info("Appodeal. Video closed");
    if (!finished && showing) {
      spdlog::info("ads: the video for {} was closed during the video; no reward",
                   showing->placement);
      showing.reset();
    }
    // Keep one ready for the next request.
    Appodeal::cache(Appodeal::REWARDED_VIDEO);
  }

  void onInterstitialLoaded(bool) override { spdlog::info("Appodeal. Interstitial loaded"); }
  void onInterstitialFailedToLoad() override { spdlog::info("Appodeal. Interstitial failed"); }
  void onInterstitialShowFailed() override { spdlog::info("Appodeal. Interstitial show failed"); }
  void onInterstitialShown() override { spdlog::info("Appodeal. Interstitial opened"); }
  void onInterstitialClosed() override {
    spdlog::info("Appodeal. Interstitial closed");
    // Auto-caching of interstitials is switched off in Install, so the next one has to be asked
    // for here.
    Appodeal::cache(Appodeal::INTERSTITIAL);
  }
};

// Lives until the program ends, so the raw listener pointers given to the facade stay valid.
Manager& manager() {
  static Manager m;
  return m;
}

}  // namespace

bool UsesAllowance(std::string_view placement) {
  return placement == kHintPlacement || placement == kShopPlacement || placement == kWinPlacement;
}

void RewardedVideos::Install(std::unique_ptr<AdNetwork> network) {
  Manager& m = manager();
  m.showing.reset();
  m.stopWaiting();
  const bool any = network != nullptr;
  Networks::Install(std::move(network));
  if (!any) {
    return;
  }
  // The facade's callbacks carry no reason; the network's do (offline or no fill).
  if (m.errors == 0) {
    AdEvents e;
    e.loadFailed = [](AdType t, LoadError why) {
      if (t == AdType::RewardedVideo) {
        manager().last_load_error = why;
      }
    };
    e.loaded = [](AdType t) {
      if (t == AdType::RewardedVideo) {
        manager().last_load_error.reset();
      }
    };
    m.errors = Networks::Subscribe(std::move(e));
  }
  Appodeal::setAutoCache(Appodeal::INTERSTITIAL, false);
  Appodeal::setInterstitialCallbacks(&m);
  Appodeal::setRewardedVideoCallbacks(&m);
  Appodeal::initialize(online::settings().ads.appodeal_key,
                       Appodeal::INTERSTITIAL | Appodeal::REWARDED_VIDEO, false);
  // The first interstitial is loaded ahead of the first moment that shows one.
  Interstitials::CacheAhead();
}

std::string_view RewardedVideos::NetworkName() {
  AdNetwork* n = Networks::Current();
  return n ? n->Name() : std::string_view("none");
}

int RewardedVideos::AllowanceLeft() {
  return VideoAllowance::Left();
}

// Once the allowance is used up, a placement that draws on it gets false even when a video is
// ready.
bool RewardedVideos::IsLoaded(std::string_view placement) {
  if (UsesAllowance(placement) && AllowanceLeft() <= 0) {
    return false;
  }
  return Appodeal::isLoaded(Appodeal::REWARDED_VIDEO);
}

bool RewardedVideos::IsShowing() {
  AdNetwork* n = Networks::Current();
  return n && n->IsShowing();
}

bool RewardedVideos::Waiting() {
  return manager().waiting.has_value();
}

// Leaving the wait runs neither callback and shows no dialog.
void RewardedVideos::CancelWaiting() {
  if (manager().waiting) {
    spdlog::info("ads: the wait for a video for {} was left", manager().waiting->placement);
  }
  manager().stopWaiting();
}

const std::string& RewardedVideos::LastReward() {
  return manager().last_reward;
}

// True means the request was taken, not that a reward will follow. On false, on_no_video or the
// dialog has already answered before this returns.
bool RewardedVideos::Show(std::string_view placement, std::function<void()> on_rewarded,
                          std::function<void()> on_no_video) {
  Manager& m = manager();
  Request r{std::string(placement), std::move(on_rewarded), std::move(on_no_video)};
  if (UsesAllowance(placement) && AllowanceLeft() <= 0) {
    spdlog::info("ads: today's videos are used up; none for {}", placement);
    m.noVideo(r, DialogType::noAdsReady);
    return false;
  }
  if (!Appodeal::isInitialized() || IsShowing() || m.showing) {
    // No network, or a video already on screen.
    spdlog::info("ads: no video for {} now", placement);
    m.noVideo(r, DialogType::adsProcessError);
    return false;
  }
  if (Appodeal::isLoaded(Appodeal::REWARDED_VIDEO)) {
    m.stopWaiting();
    m.startShow(std::move(r));
    return true;
  }
  // A new request replaces a waiting one, with a wait of its own.
  m.stopWaiting();
  // The request replaced here ends without either of its callbacks.
  m.waiting = std::move(r);
  m.wait_left = kNoVideoWaitSec;
  m.panel = std::make_unique<LoadingPanel>();
  Appodeal::cache(Appodeal::REWARDED_VIDEO);
  return true;
}

void RewardedVideosClock::awake() {
  state_ = engine::Inspector::shared().addStateProvider([](nlohmann::json& state) {
    state["ads"]["network"] = std::string(RewardedVideos::NetworkName());
    state["ads"]["allowance"] = RewardedVideos::AllowanceLeft();
    state["ads"]["waiting"] = RewardedVideos::Waiting();
    state["ads"]["last_reward"] = RewardedVideos::LastReward();
    // Keeps a value that is already in the state instead of overwriting it.
    if (!state["ads"].contains("showing")) {
      state["ads"]["showing"] = RewardedVideos::IsShowing();
    }
  });
}

void RewardedVideosClock::update() {
  RewardedVideos::Tick(engine::App::get().time().unscaledDeltaTime);
  TaplighInterface::Instance().Flush();
}

void RewardedVideos::Tick(double dt) {
  Manager& m = manager();
  if (!m.waiting) {
    return;
  }
  if (m.panel && m.panel->backPressed()) {
    CancelWaiting();
    return;
  }
  m.wait_left -= dt;
  if (m.wait_left > 0.0) {
    return;
  }
  Request r = std::move(*m.waiting);
  m.stopWaiting();
  spdlog::info("ads: no video arrived for {} in {} s", r.placement, kNoVideoWaitSec);
  m.noVideo(r, DialogType::adsProcessError);
}

}  // namespace quillo::ads
