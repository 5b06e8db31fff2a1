/*
 * Runs tweens on two sibling nodes by ticking the app in fixed steps, then compares node
 * positions, scales, rotations and callback counts with hand-worked values. A test gets a node's
 * tweener from Tweener::of(), starts a tween, chains its options and calls steps(); nothing moves
 * until the next tick. Handles kept from that chain are used to cancel or complete a tween and to
 * ask whether it still runs. Callbacks write to locals of the test by reference, so those locals
 * have to outlive the ticks that can still reach them.
 */
#include "engine/tween.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/node.hpp"
#include "engine_fixture.hpp"

namespace {

using engine::Ease;
using engine::LoopMode;
using engine::MoveSpace;
using engine::Path;
using engine::Tweener;
using engine::Vec2;

// Carries no behaviour: link() needs a component whose life ends with its node, and this one sits
// on b_ while the tween runs on a_.
class Owner : public engine::Component {};

// Steps of 1/8 s add up exactly, so ends of tweens land on known frames.
class TweenTest : public enginetest::EngineTest {
 protected:
  static constexpr double kStep = 0.125;

  // The base fixture goes first because load() and root() work on the app it sets up; the nodes
  // can be looked up once load() has built them.
  void SetUp() override {
    EngineTest::SetUp();
    load([](engine::Node& r) {
      r.addChild("A");
      r.addChild("B");
    });
    a_ = root().child("A");
    b_ = root().child("B");
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(kStep);
    }
  }

  // Borrowed from the scene, which owns the nodes. A test that destroys one must not read through
  // its pointer afterwards.
  engine::Node* a_ = nullptr;
  engine::Node* b_ = nullptr;
  std::vector<std::string> log_;
};

// A 0.5 s tween takes four steps. The test runs seven, so an update or a second completion after
// the end would show up as an extra log entry.
TEST_F(TweenTest, MoveRunsUpdatesThenCompletesOnce) {
  a_->rect.anchoredPosition = {0.f, 0.f};
  Tweener::of(*a_)
      .moveTo({80.f, -40.f}, 0.5)
      .onUpdate([&](float p) { log_.push_back("update " + std::to_string(p).substr(0, 4)); })
      .onComplete([&] { log_.push_back("complete"); });
  steps(2);
  EXPECT_FLOAT_EQ(a_->rect.anchoredPosition.x, 40.f) << "linear, half way";
  EXPECT_FLOAT_EQ(a_->rect.anchoredPosition.y, -20.f);
  steps(5);
  EXPECT_EQ(a_->rect.anchoredPosition, (Vec2{80.f, -40.f}));
  std::vector<std::string> want = {"update 0.25", "update 0.50", "update 0.75", "update 1.00",
                                   "complete"};
  EXPECT_EQ(log_, want);
}

TEST_F(TweenTest, DoesNotMoveInTheFrameItWasMade) {
  int updates = 0;
  Tweener::of(*a_).value(0.f, 1.f, 1.0, [](float) {}).onUpdate([&](float) { ++updates; });
  EXPECT_EQ(updates, 0);
  steps(1);
  EXPECT_EQ(updates, 1);
}

// Three tweens share one node and one tweener without disturbing each other, since each drives a
// different value. After one step of a 0.5 s tween a quarter is done: the value is 2 + 4 * 0.25 =
// 3 and the rotation 10 - 22.5 = -12.5. The scale tween is half done, and OutQuad gives 1 - 0.5 *
// 0.5 = 0.75, so the scale is 0.625.
TEST_F(TweenTest, ValueScaleAndRotationReachTheirTargets) {
  std::vector<float> values;
  a_->rect.localScale = {1.f, 1.f};
  a_->rect.rotation = 10.f;
  auto& tw = Tweener::of(*a_);
  tw.value(2.f, 6.f, 0.5, [&](float v) { values.push_back(v); });
  tw.scaleTo(0.5f, 0.25).ease(Ease::OutQuad);
  tw.rotateTo(-80.f, 0.5);
  EXPECT_EQ(tw.activeCount(), 3);
  steps(1);
  EXPECT_FLOAT_EQ(a_->rect.localScale.x, 1.f - 0.5f * 0.75f) << "OutQuad at half time";
  EXPECT_FLOAT_EQ(a_->rect.rotation, 10.f - 90.f * 0.25f);
  steps(3);
  EXPECT_EQ(values, (std::vector<float>{3.f, 4.f, 5.f, 6.f}));
  EXPECT_EQ(a_->rect.localScale, (Vec2{0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(a_->rect.rotation, -80.f);
  EXPECT_EQ(tw.activeCount(), 0);
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartValueWhenItEnds) {
  a_->rect.anchoredPosition = {0.f, 0.f};
  int updates = 0;
  Tweener::of(*a_).moveTo({100.f, 0.f}, 0.25).delay(0.25).onUpdate([&](float) { ++updates; });
  steps(1);
  EXPECT_EQ(updates, 0) << "still waiting";
  a_->rect.anchoredPosition = {50.f, 0.f};  // moved by someone else during the wait
  // This step uses up the 0.25 s wait with nothing left over, so the update runs at progress 0 and
  // the node stays at 50. The start is read now, which is why the next step gives 75.
  steps(1);
  EXPECT_EQ(updates, 1) << "the wait ends with this step";
  EXPECT_FLOAT_EQ(a_->rect.anchoredPosition.x, 50.f);
  steps(1);
  EXPECT_FLOAT_EQ(a_->rect.anchoredPosition.x, 75.f) << "from 50, not from 0";
  steps(1);
  EXPECT_FLOAT_EQ(a_->rect.anchoredPosition.x, 100.f);
}

TEST_F(TweenTest, LoopsRestartOrPingPongAndCompleteOnce) {
  struct Case {
    const char* what;
    LoopMode mode;
    int loops;
    std::vector<float> want;
  };
  // Each leg lasts two steps. In restart mode the end of a leg that is not the last already reads
  // as the start of the next, hence 0 and not 1; only the final leg shows 1. In ping-pong the
  // turning point belongs to both legs, so 1 appears there.
  const Case cases[] = {
      {"restart x3", LoopMode::Restart, 3, {0.5f, 0.f, 0.5f, 0.f, 0.5f, 1.f}},
      {"ping-pong x2 ends at start", LoopMode::PingPong, 2, {0.5f, 1.f, 0.5f, 0.f}},
      {"ping-pong x3 ends at target", LoopMode::PingPong, 3, {0.5f, 1.f, 0.5f, 0.f, 0.5f, 1.f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> got;
    int completes = 0;
    Tweener::of(*a_)
        .value(0.f, 1.f, 0.25, [&](float v) { got.push_back(v); })
        .loops(c.loops, c.mode)
        .onComplete([&] { ++completes; });
    // Ten steps outlast the longest case, which needs six, so no tween is left holding references
    // to this round's locals.
    steps(10);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(completes, 1);
  }
}

// Forty steps of 1/8 s are 5 s, or twenty legs, with one update per step. Cancelling through the
// handle ends both the updates and its active state.
TEST_F(TweenTest, InfiniteLoopRunsUntilCancelled) {
  int updates = 0;
  auto t = Tweener::of(*a_).value(0.f, 1.f, 0.25, [](float) {}).loops(-1, LoopMode::PingPong);
  t.onUpdate([&](float) { ++updates; });
  steps(40);
  EXPECT_TRUE(t.active());
  EXPECT_EQ(updates, 40);
  t.cancel();
  steps(2);
  EXPECT_EQ(updates, 40);
  EXPECT_FALSE(t.active());
}

TEST_F(TweenTest, UnscaledTweenRunsWhileTimeIsStopped) {
  float scaled = 0.f, real = 0.f;
  Tweener::of(*a_).value(0.f, 1.f, 0.5, [&](float v) { scaled = v; });
  Tweener::of(*a_).value(0.f, 1.f, 0.5, [&](float v) { real = v; }).unscaled();
  app_->time().timeScale = 0.0;
  steps(2);
  EXPECT_FLOAT_EQ(scaled, 0.f);
  EXPECT_FLOAT_EQ(real, 0.5f);
  // At half speed two steps add 0.125 s of scaled time, a quarter of the 0.5 s tween. The steps
  // taken at scale zero added nothing to it.
  app_->time().timeScale = 0.5;
  steps(2);
  EXPECT_FLOAT_EQ(scaled, 0.25f);
}

TEST_F(TweenTest, CancelAndCompleteFromOutside) {
  std::vector<std::string> log;
  auto& tw = Tweener::of(*a_);
  auto cancelled = tw.moveTo({10.f, 0.f}, 1.0).onComplete([&] { log.push_back("cancelled"); });
  auto finished = tw.scaleTo(3.f, 1.0)
                      .onUpdate([&](float p) { log.push_back("update " + std::to_string(p)); })
                      .onComplete([&] { log.push_back("complete"); });
  steps(1);
  // The first step already logged an update of the scale tween; clearing leaves just what
  // complete() does at once, without a tick: one last update at 1, then the completion.
  log.clear();
  cancelled.cancel();
  finished.complete();
  EXPECT_EQ(a_->rect.localScale, (Vec2{3.f, 3.f}));
  EXPECT_EQ(log, (std::vector<std::string>{"update 1.000000", "complete"}));
  finished.complete();  // a second call does nothing
  cancelled.complete();
  steps(10);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(finished.active());
}

TEST_F(TweenTest, DiesWithItsNode) {
  int calls = 0;
  auto& child = a_->addChild("Child");
  auto on_a = Tweener::of(*a_).value(0.f, 1.f, 1.0, [](float) {}).onUpdate([&](float) { ++calls; });
  auto on_child = Tweener::of(child).moveTo({5.f, 5.f}, 1.0).onComplete([&] { ++calls; });
  steps(2);
  // The two steps before counted updates, so the counter restarts to show calls made after the
  // destruction alone.
  calls = 0;
  a_->destroy();  // the child goes with it
  steps(1);
  EXPECT_EQ(calls, 0) << "no callback once the node is destroyed";
  EXPECT_FALSE(on_a.active());
  EXPECT_FALSE(on_child.active());
  on_child.complete();  // a handle outliving its node is harmless
  EXPECT_EQ(calls, 0);
}

// The first tween ends on step one and destroys the node while the second is still due in that
// same step. The second was made later, so even one update of it would mean the tweener went on
// after its node was gone.
TEST_F(TweenTest, NodeDestroyedFromItsOwnCallbackStopsTheRest) {
  int later = 0;
  auto& tw = Tweener::of(*a_);
  tw.value(0.f, 1.f, 0.125, [](float) {}).onComplete([&] { a_->destroy(); });
  tw.value(0.f, 1.f, 0.5, [](float) {}).onUpdate([&](float) { ++later; });
  steps(3);
  EXPECT_EQ(later, 0);
}

// The node that moves and the owner that ends the tween are different: destroying b_ stops the
// tween on a_ at 25 of 100, two steps in. Updates and completion share one counter, so neither can
// slip by.
TEST_F(TweenTest, LinkedTweenDiesWithItsOwner) {
  auto& owner = b_->addComponent<Owner>();
  int calls = 0;
  a_->rect.anchoredPosition = {0.f, 0.f};
  Tweener::of(*a_)
      .moveTo({100.f, 0.f}, 1.0)
      .link(owner)
      .onUpdate([&](float) { ++calls; })
      .onComplete([&] { ++calls; });
  steps(2);
  EXPECT_EQ(calls, 2);
  b_->destroy();
  steps(10);
  EXPECT_EQ(calls, 2);
  EXPECT_FLOAT_EQ(a_->rect.anchoredPosition.x, 25.f) << "stopped where it was";
}

// Time spent inactive is not caught up: the four steps in between add nothing, and two more steps
// take the value from 0.25 to 0.5.
TEST_F(TweenTest, PausesWhileItsNodeIsInactive) {
  float v = 0.f;
  Tweener::of(*a_).value(0.f, 1.f, 1.0, [&](float x) { v = x; });
  steps(2);
  a_->setActive(false);
  steps(4);
  EXPECT_FLOAT_EQ(v, 0.25f);
  a_->setActive(true);
  steps(2);
  EXPECT_FLOAT_EQ(v, 0.5f);
}

TEST_F(TweenTest, CallbacksCanChainTweens) {
  // Scale up, then back down: the second tween starts from where the first ended.
  a_->rect.localScale = {1.f, 1.f};
  bool done = false;
  Tweener::of(*a_).scaleTo(1.5f, 0.25).onComplete([&] {
    Tweener::of(*a_).scaleTo(1.f, 0.25).onComplete([&] { done = true; });
  });
  steps(2);
  // The second tween was made inside this tick and has not moved yet, so the scale still reads
  // 1.5. The next step is half of its way back, 1.25.
  EXPECT_FLOAT_EQ(a_->rect.localScale.x, 1.5f);
  steps(1);
  EXPECT_FLOAT_EQ(a_->rect.localScale.x, 1.25f);
  steps(1);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(a_->rect.localScale.x, 1.f);
}

// The target is a canvas point, while the leaf's own position is relative to a parent scaled by 2
// and turned by 30 degrees. Reading worldPosition() back checks the conversion, with a tolerance
// for float rounding.
TEST_F(TweenTest, WorldMoveLandsOnTheCanvasPointUnderAScaledParent) {
  b_->rect.localScale = {2.f, 2.f};
  b_->rect.rotation = 30.f;
  auto& leaf = b_->addChild("Leaf");
  Tweener::of(leaf).moveTo({900.f, 300.f}, 0.25, MoveSpace::World);
  steps(2);
  Vec2 p = leaf.worldPosition();
  EXPECT_NEAR(p.x, 900.f, 1e-2f);
  EXPECT_NEAR(p.y, 300.f, 1e-2f);
}

TEST_F(TweenTest, PathAtSpeedCoversEqualDistancesInEqualTimes) {
  // An L of length 300 at 100 units per second: 12.5 units per step.
  Path path({{0.f, 0.f}, {100.f, 0.f}, {100.f, 200.f}});
  int completes = 0;
  auto t = Tweener::of(*a_).moveAlongAtSpeed(path, 100.f).onComplete([&] { ++completes; });
  EXPECT_DOUBLE_EQ(t.duration(), 3.0);
  // Turns a point on the L back into distance along it: x on the first leg, 100 + y on the second.
  // Step 10 is at (100, 25), which gives 125 = 10 * 12.5.
  auto travelled = [](Vec2 p) { return p.y > 0.f ? 100.f + p.y : p.x; };
  for (int i = 1; i <= 24; ++i) {
    steps(1);
    EXPECT_NEAR(travelled(a_->rect.anchoredPosition), 12.5f * static_cast<float>(i), 1e-3f)
        << "step " << i;
  }
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(a_->rect.anchoredPosition, (Vec2{100.f, 200.f}));
}

TEST_F(TweenTest, PathByTimeTakesItsDurationWhateverTheLength) {
  const std::vector<Vec2> controls = {{0.f, 0.f}, {200.f, -150.f}, {400.f, 0.f}};
  Path curve = Path::curved({{0.f, 0.f}, {200.f, -150.f}, {400.f, 0.f}});
  for (double duration : {0.5, 2.0}) {
    // Starts off the curve, so the checks also show that the path sets the position outright
    // instead of adding to where the node stood.
    a_->rect.anchoredPosition = {-1.f, -1.f};
    bool done = false;
    Tweener::of(*a_).moveAlong(curve, duration).onComplete([&] { done = true; });
    int n = static_cast<int>(duration / kStep);
    steps(n / 2);
    Vec2 half = a_->rect.anchoredPosition;
    EXPECT_NEAR(half.x, 200.f, 2.f) << "half the time, half the (symmetric) curve";
    EXPECT_LT(half.y, -140.f) << "passes through the middle control point";
    EXPECT_FALSE(done);
    steps(n - n / 2);
    EXPECT_TRUE(done);
    EXPECT_EQ(a_->rect.anchoredPosition, controls.back());
  }
}

// Both legs are 100 long, so 0.25 s is 50 units in, on the first leg, and 0.75 s is 150 units in,
// on the second. Canvas y grows downwards, which makes the second heading +90.
TEST_F(TweenTest, OrientToPathTurnsAlongTheDirectionOfTravel) {
  Path path({{0.f, 0.f}, {100.f, 0.f}, {100.f, 100.f}});
  Tweener::of(*a_).moveAlong(path, 1.0).orientToPath();
  steps(2);
  EXPECT_NEAR(a_->rect.rotation, 0.f, 1e-3f) << "moving right";
  steps(4);
  EXPECT_NEAR(a_->rect.rotation, 90.f, 1e-3f) << "moving down the screen";
}

TEST_F(TweenTest, EndsOnTheFrameItsDurationSaysAtSixtyFps) {
  // 1/60 s frames do not add up to 0.2 exactly.
  int frame_done = 0;
  // Declared outside the loop because the completion callback reads it to note the frame it ran
  // in. 0.2 s at 60 frames a second is frame 12.
  int frame = 0;
  std::int64_t legs = 0;
  float last = 0.f;
  Tweener::of(*a_).value(0.f, 1.f, 0.2, [](float) {}).onComplete([&] { frame_done = frame; });
  Tweener::of(*a_).value(0.f, 1.f, 0.05, [](float) {}).loops(-1).onUpdate([&](float p) {
    legs += p < last ? 1 : 0;  // wrapped to a new leg
    last = p;
  });
  for (frame = 1; frame <= 600; ++frame) {
    app_->tick(1.0 / 60.0);
  }
  EXPECT_EQ(frame_done, 12);
  // Ten seconds hold 200 legs of 0.05 s. Were the time left over at each wrap dropped, the error
  // would grow with every leg; two legs of slack cover rounding at the ends.
  EXPECT_NEAR(static_cast<double>(legs), 200.0, 2.0) << "a short loop keeps its pace";
}

TEST_F(TweenTest, ZeroDurationCompletesOnTheFirstStep) {
  bool done = false;
  Tweener::of(*a_).moveTo({7.f, 8.f}, 0.0).loops(3).onComplete([&] { done = true; });
  steps(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(a_->rect.anchoredPosition, (Vec2{7.f, 8.f}));
  bool stopped = false;
  // Length divided by a speed of zero gives no usable duration, yet the tween still has to end and
  // call its completion on the next step.
  Tweener::of(*a_).moveAlongAtSpeed(Path({{0.f, 0.f}, {1.f, 0.f}}), 0.f).onComplete([&] {
    stopped = true;
  });
  steps(1);
  EXPECT_TRUE(stopped) << "a speed of zero does not hang";
}

}  // namespace
