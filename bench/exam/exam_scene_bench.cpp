// Frames of the exam scene drawn by the software renderer (target under 8 ms
// each): a question with its picture, a true-or-false question, the pause
// panel over a question, and the result screen while it counts up. The
// shipped exam is played, so no network is involved.

#include <memory>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "exam/exam_controller.hpp"
#include "exam/exam_scene.hpp"
#include "platform/settings.hpp"
#include "player/game_data_controller.hpp"
#include "support/temp_data_dir.hpp"

namespace {

using quillo::exam::Controller;

// Plays the exam scene on a temporary profile. When app->init() fails, app is left null, and a
// benchmark must test it before calling tick() or reach().
struct ExamScene {
  ExamScene() {
    spdlog::set_level(spdlog::level::err);
    data = std::make_unique<testsupport::TempDataDir>();
    player = std::make_unique<quillo::GameDataController>(
        quillo::GameDataController::Options{.data_dir = data->path()});
    player->lastUserExamNumber = 1;
    engine::AppConfig cfg;
    cfg.video = true;
    cfg.headless = true;
    cfg.asset_dir = QUILLO_ASSET_DIR;
    app = std::make_unique<engine::App>(cfg);
    if (!app->init()) {
      app.reset();
      return;
    }
    app->addEndOfFrameHook([] { platform::Settings::current().commitPending(); });
    app->scenes().registerScene(12, "Exam", [](engine::Scene& s) {
      quillo::exam::BuildExamScene(s);
      if (engine::Node* n = s.root().find("ExamController")) {
        // Set inside the builder, right after the scene is built, so the values are in place
        // before the first tick. With shuffling off, reach() meets the questions in the same order
        // on each run.
        auto& c = *n->getComponent<Controller>();
        c.categories[0].Mode = quillo::exam::DownloadMode::Offline;
        c.categories[0].ShuffleQuestions = false;
      }
    });
    app->scenes().loadScene(12);
    app->scenes().processPendingLoads();
    tick(30);
  }
  void tick(int n) {
    for (int i = 0; i < n; ++i) {
      app->tick(1.0 / 60.0);
    }
  }
  // The controller is a static pointer rather than a member, and it can be null, so reach() tests
  // it on each pass.
  Controller* exam() { return Controller::instance; }
  // Answers until the question on show is of the kind asked for.
  bool reach(bool picture, bool tof) {
    // Gives up after 20 questions, or sooner when the exam is no longer in play, so a kind that
    // never comes up cannot loop forever.
    for (int guard = 0; guard < 20 && exam() && exam()->InGame(); ++guard) {
      const auto& q = exam()->Run().Current();
      if (q.HasImage() == picture && q.isToF == tof) {
        tick(30);
        return true;
      }
      // Whether the answer is right does not matter here; it only moves the exam on. The
      // question's kind decides which call fits.
      if (q.isToF) {
        exam()->ToFAnswer(true);
      } else {
        exam()->MultipleChoiceAnswer(0);
      }
      // 200 ticks are about 3.3 seconds of game time between the answer and Continue().
      tick(200);
      exam()->Continue();
      tick(2);
    }
    return false;
  }

  // Members are destroyed in reverse order: the app goes first, then the player data, and the
  // temporary folder last, once nothing above it is left to use it.
  std::unique_ptr<testsupport::TempDataDir> data;
  std::unique_ptr<quillo::GameDataController> player;
  std::unique_ptr<engine::App> app;
};

void frames(benchmark::State& state, ExamScene& s) {
  for (auto _ : state) {
    s.tick(1);
  }
}

void BM_PictureQuestionFrame(benchmark::State& state) {
  ExamScene s;
  if (!s.app || !s.reach(true, false)) {
    state.SkipWithError("no picture question");
    return;
  }
  frames(state, s);
}
BENCHMARK(BM_PictureQuestionFrame)->Unit(benchmark::kMillisecond);

void BM_TrueFalseQuestionFrame(benchmark::State& state) {
  ExamScene s;
  if (!s.app || !s.reach(false, true)) {
    state.SkipWithError("no true-or-false question");
    return;
  }
  frames(state, s);
}
BENCHMARK(BM_TrueFalseQuestionFrame)->Unit(benchmark::kMillisecond);

void BM_PausePanelFrame(benchmark::State& state) {
  ExamScene s;
  if (!s.app || !s.reach(true, false)) {
    state.SkipWithError("no question");
    return;
  }
  // Pausing comes after reach(), which needs the exam in play to find its question.
  s.exam()->PauseGame();
  s.tick(5);
  frames(state, s);
}
BENCHMARK(BM_PausePanelFrame)->Unit(benchmark::kMillisecond);

void BM_ResultFrame(benchmark::State& state) {
  ExamScene s;
  if (!s.app) {
    state.SkipWithError("no app");
    return;
  }
  s.reach(true, true);  // no such question: plays the exam to its end
  // reach() returns false both at the end of the exam and when its 20 tries run out, so the view
  // itself is checked. Timing then starts only 2 ticks after the last Continue(), early enough to
  // catch the count.
  if (!s.exam() || s.exam()->CurrentView() != Controller::View::Result) {
    state.SkipWithError("no result");
    return;
  }
  frames(state, s);
}
BENCHMARK(BM_ResultFrame)->Unit(benchmark::kMillisecond);

}  // namespace
