// Frames of the whole game drawn by the software renderer on SDL's offscreen
// driver, as on a machine without a GPU: the puzzle at levels 1 and 420, a
// dialog over it, the intro, the account dialog, the map while it scrolls (target under 8 ms
// each); the worst frame while scrolling the whole map and while opening the
// first level (target under 33 ms); cold start to the first intro frame
// (target under 150 ms). The overall and league boards with a hundred lines,
// the profile dialog and the word-stack scene's daily-mission gate, fed by a
// dev server in this process (target under 8 ms).
//
// Benchmarks with an "ahead" argument run twice: ahead:1 is the game (large
// pictures rasterised on a worker and swapped in), ahead:0 the old path that
// rasterised them on the game thread when a scene first drew them.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include "ads/rewarded_videos.hpp"
#include "ads/test_ad_network.hpp"
#include "app/headless_driver.hpp"
#include "app/scene_registry.hpp"
#include "dev_server.hpp"
#include "engine/app.hpp"
#include "framework/display_settings.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_table.hpp"
#include "levelmap/level_map.hpp"
#include "levelmap/level_map_layout.hpp"
#include "online/online_settings.hpp"
#include "platform/http_transport.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "seed_players.hpp"
#include "support/temp_data_dir.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The game in this process, window at canvas size, on a fresh profile.
struct Game {
  explicit Game(bool ahead = true) {
    spdlog::set_level(spdlog::level::off);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    quillo::GameState::Reset();
    data = std::make_unique<testsupport::TempDataDir>();
    player = std::make_unique<quillo::GameDataController>(
        quillo::GameDataController::Options{.data_dir = data->path()});
    engine::AppConfig cfg;
    cfg.headless = true;
    cfg.asset_dir = QUILLO_ASSET_DIR;
    app = std::make_unique<engine::App>(cfg);
    ok = app->init();
    app->resources().setRasterAhead(ahead);
    quillo::app::registerScenes(app->scenes());
    driver = std::make_unique<quillo::app::HeadlessDriver>(*app);
  }
  ~Game() {
    driver.reset();
    app.reset();
    player.reset();
    data.reset();
  }
  nlohmann::json run(const nlohmann::json& cmd) { return driver->handleLine(cmd.dump()); }
  void wait(double seconds) { run({{"cmd", "wait"}, {"seconds", seconds}}); }
  // Runs one frame and returns its time in ms.
  double tick() {
    const auto t0 = std::chrono::steady_clock::now();
    app->tick(kFrame);
    return msSince(t0);
  }
  void startIn(int scene) {
    app->scenes().loadScene(scene);
    app->scenes().processPendingLoads();
    wait(2.0);
  }

  std::unique_ptr<testsupport::TempDataDir> data;
  std::unique_ptr<quillo::GameDataController> player;
  std::unique_ptr<engine::App> app;
  std::unique_ptr<quillo::app::HeadlessDriver> driver;
  bool ok = false;
};

void steadyFrames(benchmark::State& state, Game& game) {
  if (!game.ok) {
    state.SkipWithError("no offscreen video");
    return;
  }
  double worst = 0.0;
  for (auto _ : state) {
    worst = std::max(worst, game.tick());
  }
  state.counters["worst_ms"] = worst;
}

void BM_PuzzleFrame(benchmark::State& state) {
  Game game;
  game.startIn(0);
  game.run({{"cmd", "open_level"}, {"level", state.range(0)}});
  game.wait(3.0);
  steadyFrames(state, game);
}
BENCHMARK(BM_PuzzleFrame)->Arg(1)->Arg(420)->Unit(benchmark::kMillisecond);

// Every display switch on: the largest text, high contrast, left-handed and
// reduced motion (target under 8 ms, as without them).
void allDisplaySwitchesOn() {
  quillo::DisplaySettings::SetTextSize(quillo::TextSize::Largest);
  quillo::DisplaySettings::SetHighContrast(true);
  quillo::DisplaySettings::SetLeftHanded(true);
  quillo::DisplaySettings::SetReducedMotion(true);
}

void BM_PuzzleFrameAllDisplaySwitches(benchmark::State& state) {
  Game game;
  game.startIn(0);
  allDisplaySwitchesOn();
  game.run({{"cmd", "open_level"}, {"level", 420}});
  game.wait(3.0);
  steadyFrames(state, game);
}
BENCHMARK(BM_PuzzleFrameAllDisplaySwitches)->Unit(benchmark::kMillisecond);

void BM_DialogOverPuzzle(benchmark::State& state) {
  Game game;
  game.startIn(0);
  game.run({{"cmd", "open_level"}, {"level", 420}});
  game.wait(3.0);
  game.run({{"cmd", "show_dialog"}, {"type", "Settings"}});
  game.wait(2.0);
  steadyFrames(state, game);
}
BENCHMARK(BM_DialogOverPuzzle)->Unit(benchmark::kMillisecond);

// The account dialog over the intro: its form with a typed address, the tabs,
// the title band and the message line.
void BM_AccountDialogOverIntro(benchmark::State& state) {
  Game game;
  game.startIn(0);
  game.run({{"cmd", "show_dialog"}, {"type", "Account"}});
  game.wait(1.0);
  game.run({{"cmd", "press"}, {"node", "AccountDialog/Panel/SignIn/Email"}});
  game.run({{"cmd", "type"}, {"text", "player@example.com"}});
  game.wait(1.0);
  steadyFrames(state, game);
}
BENCHMARK(BM_AccountDialogOverIntro)->Unit(benchmark::kMillisecond);

// A dev server with 120 made-up players that the game in this process uses.
struct BoardServer {
  explicit BoardServer(Game& game) {
    quillo::devserver::DevServerOptions o;
    o.db_path = (dir.path() / "boards.db").string();
    o.threads = 8;
    o.seed_players = 120;
    o.backend.title_data = {
        {"PrizeMountText", "جایزه‌ی آزمون امروز: ۵۰۰ سکه"},
        {"StartTime", "00:00:00"},
        {"EndTime", "23:59:59"},
        {"ExamNumber", "1"},
        {"ExamUrl", "http://127.0.0.1:9/exam.json"},
        {"LeaguePeriodNumber", "1"}};
    server = std::make_unique<quillo::devserver::DevServer>(o);
    ok = server->start();
    // Answers reach the game as in the real one: polled before each frame.
    game.app->addPreUpdateHook([] { platform::pollHttp(); });
    if (ok) {
      quillo::online::settings().useServer(server->baseUrl());
    }
  }
  testsupport::TempDataDir dir;
  std::unique_ptr<quillo::devserver::DevServer> server;
  bool ok = false;
};

// Runs frames until the state holds, up to 20 real seconds (the network's).
bool waitForState(Game& game, const std::function<bool(const nlohmann::json&)>& pred) {
  const auto t0 = std::chrono::steady_clock::now();
  while (msSince(t0) < 20000.0) {
    if (pred(game.run({{"cmd", "state"}}))) {
      return true;
    }
    game.wait(0.1);
  }
  return false;
}

void boardFrames(benchmark::State& state, const char* dialog, const char* key) {
  Game game;
  BoardServer server(game);
  if (!server.ok) {
    state.SkipWithError("no dev server");
    return;
  }
  game.startIn(1);
  game.run({{"cmd", "show_dialog"}, {"type", dialog}});
  if (!waitForState(game, [key](const nlohmann::json& s) {
        return s.contains(key) && s[key]["rows"].size() == 100 && !s[key]["own"].is_null();
      })) {
    state.SkipWithError("the board did not fill");
    return;
  }
  game.wait(1.0);
  steadyFrames(state, game);
}

void BM_LeaderBoardFrame(benchmark::State& state) {
  boardFrames(state, "LeaderBoard", "leaderboard");
}
BENCHMARK(BM_LeaderBoardFrame)->Unit(benchmark::kMillisecond);

void BM_LeagueBoardFrame(benchmark::State& state) {
  boardFrames(state, "LeagueLeaderBoard", "league");
}
BENCHMARK(BM_LeagueBoardFrame)->Unit(benchmark::kMillisecond);

void BM_DailyMissionGateFrame(benchmark::State& state) {
  Game game;
  BoardServer server(game);
  game.startIn(3);
  if (!waitForState(game, [](const nlohmann::json& s) {
        return s.contains("mission") && s["mission"]["phase"] == "ready";
      })) {
    state.SkipWithError("the gate did not load");
    return;
  }
  steadyFrames(state, game);
}
BENCHMARK(BM_DailyMissionGateFrame)->Unit(benchmark::kMillisecond);

void BM_ProfileDialogFrame(benchmark::State& state) {
  Game game;
  BoardServer server(game);
  game.startIn(3);
  game.run({{"cmd", "show_dialog"}, {"type", "EditProfile"}});
  game.wait(2.0);
  steadyFrames(state, game);
}
BENCHMARK(BM_ProfileDialogFrame)->Unit(benchmark::kMillisecond);

// The test ad over the puzzle at level 420 while it counts down (target under
// 8 ms a frame, worst under 33 ms, its first frames included).
void BM_TestAdFrame(benchmark::State& state) {
  Game game;
  BoardServer server(game);  // the network asks the dev server whether it is online
  if (!server.ok || !game.ok) {
    state.SkipWithError("no dev server or no offscreen video");
    return;
  }
  quillo::online::AdSettings ads;
  ads.fill_rate = 1.0;
  ads.video_sec = 3600.0;
  auto network = std::make_unique<quillo::ads::TestAdNetwork>(ads);
  quillo::ads::TestAdNetwork* test = network.get();
  quillo::ads::RewardedVideos::Install(std::move(network));
  auto& node = game.app->scenes().persistentRoot().addChild("Ads");
  node.addComponent<quillo::ads::RewardedVideosClock>();
  node.addComponent<quillo::ads::TestAdNetworkDriver>().network = test;
  game.startIn(0);
  game.run({{"cmd", "open_level"}, {"level", 420}});
  game.wait(3.0);
  test->Cache(quillo::ads::AdType::RewardedVideo);
  if (!waitForState(game,
                    [](const nlohmann::json& s) {
                      return s.contains("ads") && s["ads"]["loaded"]["rewarded"].get<bool>();
                    }) ||
      !test->Show(quillo::ads::AdType::RewardedVideo)) {
    state.SkipWithError("no test ad to show");
    quillo::ads::RewardedVideos::Install(nullptr);
    return;
  }
  double appear = 0.0;
  for (int i = 0; i < 60; ++i) {
    appear = std::max(appear, game.tick());
  }
  steadyFrames(state, game);
  state.counters["worst_ms"] = std::max(state.counters["worst_ms"].value, appear);
  quillo::ads::RewardedVideos::Install(nullptr);
}
BENCHMARK(BM_TestAdFrame)->Unit(benchmark::kMillisecond);

void BM_IntroFrame(benchmark::State& state) {
  Game game;
  game.startIn(0);
  steadyFrames(state, game);
}
BENCHMARK(BM_IntroFrame)->Unit(benchmark::kMillisecond);

// High contrast dims the scene picture (a tinted full-screen sprite) and
// swaps the button art for flat faces (target under 8 ms, as without it).
void BM_IntroFrameHighContrast(benchmark::State& state) {
  Game game;
  game.startIn(0);
  quillo::DisplaySettings::SetHighContrast(true);
  game.wait(1.0);
  steadyFrames(state, game);
  quillo::DisplaySettings::SetHighContrast(false);
}
BENCHMARK(BM_IntroFrameHighContrast)->Unit(benchmark::kMillisecond);

// A word-stack level on its board, in the normal look (0) and in high contrast (1).
void BM_WordStackLevelFrame(benchmark::State& state) {
  Game game;
  game.startIn(0);
  quillo::DisplaySettings::SetHighContrast(state.range(0) != 0);
  game.startIn(3);
  game.run({{"cmd", "ws_level"}, {"level", 1}});
  game.wait(3.0);
  steadyFrames(state, game);
  quillo::DisplaySettings::SetHighContrast(false);
}
BENCHMARK(BM_WordStackLevelFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The map scrolled up and down, 60 canvas units a frame: a steady fling.
void BM_MapScrollFrame(benchmark::State& state) {
  Game game;
  game.startIn(1);
  quillo::LevelsMap& map = *quillo::LevelsMap::_instance;
  const float top = quillo::LevelMapLayout::kContentHeight - map.viewHeight();
  float offset = map.scrollOffset();
  float step = -60.f;
  double worst = 0.0;
  for (auto _ : state) {
    offset += step;
    if (offset <= 0.f || offset >= top) {
      step = -step;
      offset = std::clamp(offset, 0.f, top);
    }
    map.setScrollOffset(offset);
    worst = std::max(worst, game.tick());
  }
  state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_MapScrollFrame)->Unit(benchmark::kMillisecond);

void BM_MapFrameAllDisplaySwitches(benchmark::State& state) {
  Game game;
  game.startIn(0);
  allDisplaySwitchesOn();
  game.startIn(1);
  steadyFrames(state, game);
}
BENCHMARK(BM_MapFrameAllDisplaySwitches)->Unit(benchmark::kMillisecond);

// One fling over the whole map from level 1 to 420 on a fresh start, every
// part seen for the first time: the worst frame is the hitch a player sees.
void BM_MapWholeScrollWorstFrame(benchmark::State& state) {
  for (auto _ : state) {
    Game game(state.range(0) != 0);
    game.startIn(1);
    quillo::LevelsMap& map = *quillo::LevelsMap::_instance;
    const float bottom = map.scrollOffset();
    double worst = 0.0;
    int frames = 0;
    for (float o = bottom; o > 0.f; o -= 60.f, ++frames) {
      map.setScrollOffset(o);
      worst = std::max(worst, game.tick());
    }
    state.counters["worst_ms"] = worst;
    state.counters["frames"] = frames;
    // Draws of a part still on the worker (its other size, or nothing).
    state.counters["late_draws"] = static_cast<double>(game.app->resources().comingDraws());
  }
}
BENCHMARK(BM_MapWholeScrollWorstFrame)
    ->ArgName("ahead")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// From the map into level 1 as the play button does: the fade, the scene
// load and the level's opening animation.
void BM_OpenFirstLevelWorstFrame(benchmark::State& state) {
  for (auto _ : state) {
    Game game(state.range(0) != 0);
    game.startIn(1);
    game.run({{"cmd", "play"}, {"level", 1}});
    double worst = 0.0;
    for (int i = 0; i < 180; ++i) {
      worst = std::max(worst, game.tick());
    }
    state.counters["worst_ms"] = worst;
    state.counters["late_draws"] = static_cast<double>(game.app->resources().comingDraws());
  }
}
BENCHMARK(BM_OpenFirstLevelWorstFrame)
    ->ArgName("ahead")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// From one scene into another through the fader, as the buttons do: every
// frame from the tap until the new scene has faded in, its first frames
// included (intro to map, intro to word stack, map back to the intro).
void BM_EnterSceneWorstFrame(benchmark::State& state) {
  const int from = static_cast<int>(state.range(0));
  const int to = static_cast<int>(state.range(1));
  for (auto _ : state) {
    Game game(state.range(2) != 0);
    if (!game.ok) {
      state.SkipWithError("no offscreen video");
      return;
    }
    game.startIn(from);
    quillo::CUtils::LoadScene(to, true);
    double worst = 0.0;
    double first = 0.0;
    bool arrived = false;
    for (int i = 0; i < 120; ++i) {
      const double ms = game.tick();
      worst = std::max(worst, ms);
      const engine::Scene* active = game.app->scenes().activeScene();
      if (!arrived && active && active->buildIndex() == to) {
        arrived = true;
        first = ms;
      }
    }
    state.counters["worst_ms"] = worst;
    state.counters["first_frame_ms"] = first;
    state.counters["late_draws"] = static_cast<double>(game.app->resources().comingDraws());
  }
}
BENCHMARK(BM_EnterSceneWorstFrame)
    ->ArgNames({"from", "to", "ahead"})
    ->Args({quillo::kIntroScene, quillo::kLevelMapScene, 0})
    ->Args({quillo::kIntroScene, quillo::kLevelMapScene, 1})
    ->Args({quillo::kIntroScene, quillo::kLexoraScene, 0})
    ->Args({quillo::kIntroScene, quillo::kLexoraScene, 1})
    ->Args({quillo::kLevelMapScene, quillo::kIntroScene, 0})
    ->Args({quillo::kLevelMapScene, quillo::kIntroScene, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

double residentMb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Memory after 30 levels and two flings over the whole map: the texture
// cache stays inside its budget, so the process does not grow with the map.
void BM_MemoryAfterThirtyLevelsAndTwoMapScrolls(benchmark::State& state) {
  for (auto _ : state) {
    Game game;
    game.startIn(0);
    for (int level = 1; level <= 30; ++level) {
      game.run({{"cmd", "open_level"}, {"level", level}});
      game.wait(1.0);
    }
    game.startIn(1);
    quillo::LevelsMap& map = *quillo::LevelsMap::_instance;
    const float top = quillo::LevelMapLayout::kContentHeight - map.viewHeight();
    for (int pass = 0; pass < 2; ++pass) {
      for (float o = top; o > 0.f; o -= 60.f) {
        map.setScrollOffset(o);
        game.tick();
      }
      for (float o = 0.f; o < top; o += 60.f) {
        map.setScrollOffset(o);
        game.tick();
      }
    }
    const engine::Resources& res = game.app->resources();
    state.counters["rss_mb"] = residentMb();
    state.counters["cache_peak_mb"] = static_cast<double>(res.peakTextureBytes()) / (1 << 20);
    state.counters["cache_budget_mb"] = static_cast<double>(res.textureBudget()) / (1 << 20);
    state.counters["textures"] = static_cast<double>(res.spriteTextureCount());
  }
}
BENCHMARK(BM_MemoryAfterThirtyLevelsAndTwoMapScrolls)->Unit(benchmark::kSecond)->Iterations(1);

// From nothing to the first intro frame drawn: SDL, the window, the stores,
// the scene build and its first render.
void BM_ColdStartToFirstIntroFrame(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Game game(state.range(0) != 0);
    game.app->scenes().loadScene(0);
    game.app->scenes().processPendingLoads();
    game.app->tick(kFrame);
    state.SetIterationTime(msSince(t0) / 1000.0);
  }
}
BENCHMARK(BM_ColdStartToFirstIntroFrame)
    ->ArgName("ahead")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
