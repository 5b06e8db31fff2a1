#include "app/game.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "ads/interstitials.hpp"
#include "ads/rewarded_videos.hpp"
#include "ads/test_ad_network.hpp"
#include "ads/video_allowance.hpp"
#include "app/folder_in_use.hpp"
#include "app/headless_driver.hpp"
#include "app/scene_registry.hpp"
#ifdef __EMSCRIPTEN__
#include "app/web_page.hpp"
#endif
#include "engine/app.hpp"
#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "engine/random.hpp"
#include "framework/rating.hpp"
#include "levelmap/level_map.hpp"
#include "online/cloud_save.hpp"
#include "online/invitation_prize.hpp"
#include "online/online_components.hpp"
#include "online/online_settings.hpp"
#include "online/playfab_client.hpp"
#include "online/update_check.hpp"
#include "online/word_reports.hpp"
#include "platform/data_paths.hpp"
#include "platform/http_transport.hpp"
#include "platform/instance_lock.hpp"
#include "platform/settings.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/level_completion.hpp"
#include "player/prefs.hpp"

namespace quillo::app {
namespace {

// Opens the player's stores in the data folder; without a usable folder the
// game still runs, on stores that live in memory only, and says so.
void openStores(const AppOptions& options) {
  if (!options.data_dir.empty()) {
    platform::DataPaths::setDataDir(options.data_dir);
  }
  auto settings = platform::Settings::openFolder(platform::DataPaths::dataDir());
  if (!settings) {
    spdlog::error("app: cannot open the data folder {}; progress will not be kept",
                  platform::DataPaths::dataDir().string());
    settings = platform::Settings::openInMemory();
  }
  platform::Settings::install(std::move(settings));
}

void commitStores() {
#ifdef __EMSCRIPTEN__
  const bool pending = platform::Settings::current().hasPending();
  platform::Settings::current().commitPending();
  syncDataFolder(pending);
#else
  platform::Settings::current().commitPending();
#endif
}

// The player's coins and levels as the driver reports them (levels counted from 1).
void publishPlayer(nlohmann::json& state) {
  if (GameDataController* data = GameDataController::instance) {
    state["coins"] = data->coins.get();
  }
  state["level"] = {{"current", GameState::currentLevel + 1},
                    {"unlocked", Prefs::unlockedLevel() + 1}};
  state["online"] = {{"logged_in", online::playFab().IsClientLoggedIn()},
                     {"player_id", online::playFab().playFabId()},
                     {"server_time", CurrencyHandler::GetCurServerTime()}};
}

// The start-up sign-in (invitation code, title data, trusted server time) runs
// in the intro and on the map, as the scenes that greet the player.
void addOnlineStartUp(engine::Scene& scene) {
  // Reported words go out from the puzzle too, where they are made.
  if (scene.buildIndex() >= 0 && scene.buildIndex() <= 2) {
    scene.root().addChild("WordReportSender").addComponent<online::WordReportSender>();
  }
  if (scene.buildIndex() != 0 && scene.buildIndex() != 1) {
    return;
  }
  auto& node = scene.root().addChild("OnlineStartUp");
  // Friends who came with the player's code are paid for once signed in.
  node.addComponent<online::InvitationPrizeCheck>();
  // Each trusted server time that arrives re-runs the map's daily-reward check.
  // The same time refills the video allowance when its half day is over.
  node.addComponent<online::StartupSignInComponent>().daily_reward_check = [] {
    ads::VideoAllowance::RefreshIfDue();
    LevelMapDialogController::RunDailyRewardCheck();
  };
}

// The market addresses and ids the settings file gives replace the build's.
void applyMarketSettings(const online::OnlineSettings& s) {
  auto apply = [](const std::string& value, std::string& target) {
    if (!value.empty()) {
      target = value;
    }
  };
  apply(s.store_page_url, StoreLinkSettings::storePageAddress);
  apply(s.developer_page_url, StoreLinkSettings::developerPageAddress);
  apply(s.other_store_page_url, StoreLinkSettings::googlePlayAddress);
  apply(s.package_id, StoreLinkSettings::androidPackageID);
  apply(s.developer_id, StoreLinkSettings::developerID);
}

}  // namespace

int runGame(const AppOptions& options) {
  engine::AppConfig config;
  config.headless = options.headless;
  config.asset_dir = resolveAssetDir(options.asset_dir);
  if (options.headless) {
    // No sound card in headless runs: SDL_mixer then opens nothing.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  engine::App app(config);
  if (!app.init()) {
    return 1;
  }
  engine::Random::shared().seed(options.seed);
  if (options.headless && options.no_render) {
    app.setRenderEnabled(false);
  }

  if (!options.data_dir.empty()) {
    platform::DataPaths::setDataDir(options.data_dir);
  }
  // Two copies on one profile would each overwrite the other's progress.
  auto lock = platform::InstanceLock::acquire(platform::DataPaths::dataDir());
  if (const auto* why = std::get_if<std::string>(&lock)) {
    spdlog::error("app: {}; this copy exits without opening or writing the profile", *why);
    if (options.headless) {
      app.shutdown();
      return kFolderInUseExit;
    }
    const int code = showFolderInUse(app);
    app.shutdown();
    return code;
  }
  openStores(options);
  online::configureFromCommandLine(
      platform::DataPaths::dataDir(), std::nullopt,
      options.server.empty() ? std::nullopt : std::optional<std::string>(options.server),
      std::filesystem::path(config.asset_dir) / "online.json");
  applyMarketSettings(online::settings());
  GameDataController::Options data_options{.data_dir = platform::DataPaths::dataDir()};
  if (!online::settings().probe_url.empty()) {
    data_options.network_status_url = online::settings().probe_url;
  }
  GameDataController player_data(data_options);
  // Backend answers are handed to their callbacks here, on the main thread.
  app.addPreUpdateHook([] { platform::pollHttp(); });
  // A level prize cut short by a killed game is paid now.
  LevelCompletion::SettlePending();
  // Settings writes are batched: one transaction at the end of each frame, and
  // at once when the app goes to the background or quits.
  app.addEndOfFrameHook(commitStores);
  app.addPauseHook([](bool) { commitStores(); });
  // The interstitials' pace starts again after the game was in the background.
  app.addPauseHook([](bool paused) {
    if (paused) {
      ads::Interstitials::ResetPace();
    }
  });
  app.addQuitHook(commitStores);
  auto player_state = engine::Inspector::shared().addStateProvider(publishPlayer);
  // The economy's working values are put back once the first frame has run,
  // whichever scene the game starts in.
  app.addEndOfFrameHook([first = true]() mutable {
    if (std::exchange(first, false)) {
      CurrencyHandler::RunStartRoutine();
    }
  });
  registerScenes(app.scenes());
  app.scenes().addSceneLoadedListener(addOnlineStartUp);
  auto& account = app.scenes().persistentRoot().addChild("PlayFabController");
  account.addComponent<online::PlayFabControllerComponent>();
  // The e-mail account's progress on the backend; on the way out the last
  // upload gets a few real seconds to be answered.
  auto& cloud = app.scenes()
                    .persistentRoot()
                    .addChild("CloudSave")
                    .addComponent<online::CloudSaveComponent>(platform::DataPaths::dataDir());
  app.addQuitHook([&cloud] {
    // clock-ok: leaving waits in real time for the backend, not in game time
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    cloud.logic().leave([until] {
      platform::pollHttp();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // clock-ok: the same real-time limit
      return std::chrono::steady_clock::now() < until;
    });
    commitStores();
  });
  // Rewarded videos through the desktop's test network; it goes before the app.
  struct AdsOff {
    ~AdsOff() { ads::RewardedVideos::Install(nullptr); }
  } ads_off;
  {
    auto network =
        std::make_unique<ads::TestAdNetwork>(online::settings().ads, options.seed + 7919);
    ads::TestAdNetwork* test_network = network.get();
    ads::RewardedVideos::Install(std::move(network));
    auto& node = app.scenes().persistentRoot().addChild("Ads");
    node.addComponent<ads::RewardedVideosClock>();
    node.addComponent<ads::TestAdNetworkDriver>().network = test_network;
  }
  // Once per run: is a newer version out?
  app.scenes().persistentRoot().addChild("UpdateCheck").addComponent<online::UpdateCheck>();
  app.scenes().loadScene(0);
  app.scenes().processPendingLoads();

  if (!options.headless) {
#ifdef __EMSCRIPTEN__
    installWebPage(app);
#endif
    return app.run();
  }
  HeadlessDriver driver(app);
  int code = 0;
  if (options.script.empty() || options.script == "-") {
    code = driver.run(std::cin, std::cout);
  } else {
    std::ifstream in(options.script);
    if (!in) {
      spdlog::error("driver: cannot read the script {}", options.script);
      return 2;
    }
    code = driver.run(in, std::cout);
  }
  app.shutdown();
  return code;
}

}  // namespace quillo::app
