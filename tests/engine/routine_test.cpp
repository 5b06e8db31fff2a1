#include "engine/routine.hpp"

#include <gtest/gtest.h>

#include "engine/timer.hpp"
#include "engine_fixture.hpp"

using enginetest::EngineTest;

namespace {

class Host : public engine::Component {};

struct Probe {
  int stage = 0;
  bool destroyed_local = false;
};

// Sets a flag when its frame is destroyed with the routine.
struct DeathWatch {
  // Not owned; it must still be valid when the coroutine frame goes away, which can be long after
  // the routine was started.
  bool* flag;
  ~DeathWatch() { *flag = true; }
};

}  // namespace

TEST_F(EngineTest, WaitSecondsUsesScaledTime) {
  load([](engine::Node& r) { r.addChild("H").addComponent<Host>(); });
  auto* host = root().child("H")->getComponent<Host>();
  Probe p;
  host->startRoutine([](Probe& probe) -> engine::Routine {
    probe.stage = 1;
    co_await engine::waitSeconds(0.5);
    probe.stage = 2;
  }(p));
  EXPECT_EQ(p.stage, 1) << "runs to its first wait at once";
  app_->time().timeScale = 0.5;
  frames(45);  // 0.75 s real = 0.375 s scaled
  EXPECT_EQ(p.stage, 1);
  frames(16);  // past 0.5 s scaled
  EXPECT_EQ(p.stage, 2);
}

TEST_F(EngineTest, WaitRealSecondsIgnoresTimeScale) {
  load([](engine::Node& r) { r.addChild("H").addComponent<Host>(); });
  auto* host = root().child("H")->getComponent<Host>();
  Probe p;
  app_->time().timeScale = 0.0;
  host->startRoutine([](Probe& probe) -> engine::Routine {
    co_await engine::waitRealSeconds(0.25);
    probe.stage = 1;
  }(p));
  frames(14);
  EXPECT_EQ(p.stage, 0);
  frames(2);
  EXPECT_EQ(p.stage, 1);
}

TEST_F(EngineTest, EachWaitKindResumesInItsPhase) {
  struct Case {
    const char* what;
    std::function<engine::Routine(Probe&)> make;
    // Frame steps until the routine must be finished; a negative value marks the case that waits
    // for the flag.
    int frames_before_done;
  };
  bool flag = false;
  std::vector<Case> cases = {
      {"next frame",
       [](Probe& p) -> engine::Routine {
         co_await engine::nextFrame();
         p.stage = 1;
       },
       1},
      {"end of frame",
       [](Probe& p) -> engine::Routine {
         co_await engine::endOfFrame();
         p.stage = 1;
       },
       1},
      {"until",
       [&flag](Probe& p) -> engine::Routine {
         // Unlike the others this closure captures, and a coroutine refers to its closure rather
         // than copying it. The cases vector keeps it alive for the whole loop.
         co_await engine::waitUntil([&flag] { return flag; });
         p.stage = 1;
       },
       -1},
  };
  for (const auto& c : cases) {
    load([](engine::Node& r) { r.addChild("H").addComponent<Host>(); });
    auto* host = root().child("H")->getComponent<Host>();
    Probe p;
    host->startRoutine(c.make(p));
    if (c.frames_before_done < 0) {
      frames(5);
      EXPECT_EQ(p.stage, 0) << c.what;
      flag = true;
      frames(1);
    } else {
      frames(c.frames_before_done - 1);
      EXPECT_EQ(p.stage, 0) << c.what;
      frames(1);
    }
    EXPECT_EQ(p.stage, 1) << c.what;
  }
}

TEST_F(EngineTest, FixedUpdateWaitResumesOnTheFixedStep) {
  load([](engine::Node& r) { r.addChild("H").addComponent<Host>(); });
  auto* host = root().child("H")->getComponent<Host>();
  Probe p;
  host->startRoutine([](Probe& probe) -> engine::Routine {
    co_await engine::fixedUpdate();
    probe.stage = 1;
  }(p));
  frames(1);  // 1/60 s: short of the first 0.02 s step
  EXPECT_EQ(p.stage, 0);
  frames(1);
  EXPECT_EQ(p.stage, 1);
}

TEST_F(EngineTest, NestedRoutineRunsToCompletionFirst) {
  load([](engine::Node& r) { r.addChild("H").addComponent<Host>(); });
  auto* host = root().child("H")->getComponent<Host>();
  std::vector<int> order;
  auto inner = [](std::vector<int>& o) -> engine::Routine {
    o.push_back(1);
    co_await engine::nextFrame();
    o.push_back(2);
  };
  host->startRoutine([](std::vector<int>& o, auto nested) -> engine::Routine {
    co_await nested(o);
    o.push_back(3);
  }(order, inner));
  EXPECT_EQ(order, (std::vector<int>{1}));
  frames(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(EngineTest, RoutineDiesWithItsComponent) {
  load([](engine::Node& r) { r.addChild("H").addComponent<Host>(); });
  engine::Node* node = root().child("H");
  bool frame_freed = false;
  Probe p;
  node->getComponent<Host>()->startRoutine([](Probe& probe, bool* freed) -> engine::Routine {
    DeathWatch watch{freed};
    co_await engine::waitSeconds(1.0);
    probe.stage = 99;
  }(p, &frame_freed));
  node->destroy();
  frames(1);
  EXPECT_TRUE(frame_freed);
  frames(120);
  EXPECT_EQ(p.stage, 0) << "never resumed after its component was destroyed";
}

TEST_F(EngineTest, RoutineStopsWhenItsNodeIsDeactivated) {
  load([](engine::Node& r) { r.addChild("H").addComponent<Host>(); });
  engine::Node* node = root().child("H");
  Probe p;
  node->getComponent<Host>()->startRoutine([](Probe& probe) -> engine::Routine {
    co_await engine::nextFrame();
    probe.stage = 1;
  }(p));
  node->setActive(false);
  node->setActive(true);
  frames(3);
  EXPECT_EQ(p.stage, 0);
}

TEST_F(EngineTest, TimerScheduleRunsOnceAfterTheDelay) {
  load([](engine::Node& r) { r.addChild("H").addComponent<Host>(); });
  auto* host = root().child("H")->getComponent<Host>();
  int calls = 0;
  engine::Timer::Schedule(*host, 0.1, [&] { ++calls; });
  // 0.1 s is six frames: five are too few, seven enough, and the 30 after that would show a
  // repeat.
  frames(5);
  EXPECT_EQ(calls, 0);
  frames(2);
  EXPECT_EQ(calls, 1);
  frames(30);
  EXPECT_EQ(calls, 1);
}
