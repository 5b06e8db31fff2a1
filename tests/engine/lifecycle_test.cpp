/*
 * Pins down the order in which nodes and components receive their lifecycle hooks. Journal
 * components write each hook into the fixture's shared journal_, and the tests compare that list
 * with the expected one, often clearing it first to leave out the hooks of loading. Loading a
 * scene runs awake and enable; start waits for the next frame. Destroying and loading take effect
 * while a frame runs, so their hooks show up only after frames().
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine_fixture.hpp"

using enginetest::EngineTest;
using enginetest::Journal;
using Log = std::vector<std::string>;

TEST_F(EngineTest, WholeSceneWakesBeforeAnythingStarts) {
  Log& log = journal_;
  load([&](engine::Node& r) {
    r.addChild("A").addComponent<Journal>("a", log);
    auto& b = r.addChild("B");
    b.addComponent<Journal>("b", log);
    b.addChild("C").addComponent<Journal>("c", log);
  });
  // The whole tree is woken before any part of it is enabled, parents before children, so an
  // enable hook may rely on other components being awake.
  EXPECT_EQ(log, (Log{"a:awake", "b:awake", "c:awake", "a:enable", "b:enable", "c:enable"}));
  log.clear();
  frames(1);
  EXPECT_EQ(log, (Log{"a:start", "b:start", "c:start"}));
}

TEST_F(EngineTest, StartRunsOnceBeforeTheFirstUpdate) {
  Log& log = journal_;
  load(
      [&](engine::Node& r) { r.addChild("A").addComponent<Journal>("a", log).log_updates = true; });
  log.clear();
  frames(2);
  EXPECT_EQ(log, (Log{"a:start", "a:update", "a:update"}));
}

TEST_F(EngineTest, InactiveNodeWakesOnlyWhenActivated) {
  Log& log = journal_;
  engine::Node* hidden = nullptr;
  load([&](engine::Node& r) {
    hidden = &r.addChild("Hidden");
    // Switched off before the component is added, since adding to an active node during the build
    // would have it woken with the scene.
    hidden->setActive(false);
    hidden->addComponent<Journal>("h", log);
  });
  frames(1);
  EXPECT_TRUE(log.empty());
  hidden->setActive(true);
  // Waking happens inside setActive(), without waiting for a frame.
  EXPECT_EQ(log, (Log{"h:awake", "h:enable"}));
  hidden->setActive(false);
  EXPECT_EQ(log.back(), "h:disable");
}

TEST_F(EngineTest, DestroyIsDeferredToTheEndOfTheFrame) {
  Log& log = journal_;
  engine::Node* a = nullptr;
  load([&](engine::Node& r) {
    a = &r.addChild("A");
    a->addComponent<Journal>("a", log);
    a->addChild("Child").addComponent<Journal>("child", log);
  });
  frames(1);
  log.clear();
  a->destroy();
  EXPECT_TRUE(log.empty()) << "nothing happens until the frame ends";
  EXPECT_EQ(root().children().size(), 1u) << "still in the tree during the frame";
  frames(1);
  // Disabling goes from the parent down and destroying from the children up, so a child's destroy
  // hook runs before its parent's.
  EXPECT_EQ(log, (Log{"a:disable", "child:disable", "child:destroy", "a:destroy"}));
  EXPECT_EQ(root().child("A"), nullptr);
}

TEST_F(EngineTest, ComponentAddedToLiveNodeWakesAtOnce) {
  Log& log = journal_;
  load([](engine::Node& r) { r.addChild("A"); });
  root().child("A")->addComponent<Journal>("late", log);
  // The scene is already running, so awake and enable happen inside addComponent(), and only start
  // is left for the next frame.
  EXPECT_EQ(log, (Log{"late:awake", "late:enable"}));
  frames(1);
  EXPECT_EQ(log.back(), "late:start");
}

TEST_F(EngineTest, PauseAndQuitReachEveryComponent) {
  Log& log = journal_;
  load([&](engine::Node& r) {
    r.addChild("A").addComponent<Journal>("a", log);
    r.addChild("B").addComponent<Journal>("b", log);
  });
  frames(1);
  log.clear();
  app_->setPaused(true);
  app_->setPaused(false);
  app_->shutdown();
  // Each step reaches all components before the next one begins: everyone gets quit before anyone
  // is disabled, and everyone is disabled before anyone is destroyed.
  EXPECT_EQ(log, (Log{"a:pause", "b:pause", "a:resume", "b:resume", "a:quit", "b:quit", "a:disable",
                      "b:disable", "a:destroy", "b:destroy"}));
}

TEST_F(EngineTest, SceneLoadTearsDownOldSceneButKeepsPersistentNodes) {
  Log& log = journal_;
  load([&](engine::Node& r) {
    r.addChild("Keeper").addComponent<Journal>("keep", log);
    r.addChild("Gone").addComponent<Journal>("gone", log);
  });
  app_->scenes().dontDestroyOnLoad(*root().child("Keeper"));
  frames(1);
  log.clear();
  // Only asks for the load; the frame below carries it out. The builder then runs again in full.
  app_->scenes().loadScene(0);
  frames(1);
  // The rebuilt scene makes a second Keeper; the game's singletons remove such copies.
  EXPECT_EQ(log, (Log{"gone:disable", "gone:destroy", "keep:awake", "gone:awake", "keep:enable",
                      "gone:enable"}));
  // The first Keeper was moved out of the scene, so it has no disable or destroy entry above. No
  // start entries appear either, because the rebuilt scene gets them in the following frame.
  EXPECT_NE(app_->scenes().persistentRoot().child("Keeper"), nullptr);
}

TEST_F(EngineTest, AsyncLoadWaitsForActivation) {
  Log& log = journal_;
  load([](engine::Node&) {});
  // The registered scene function reads builder_ each time it runs, so replacing it here changes
  // what the next load of scene 0 builds.
  builder_ = [&](engine::Node& r) { r.addChild("New").addComponent<Journal>("new", log); };
  auto op = app_->scenes().loadSceneAsync(0);
  // Set before any frame runs, so the load cannot complete first.
  op->allowSceneActivation = false;
  frames(3);
  EXPECT_FALSE(op->isDone);
  // Progress stays at 0.9 for as long as activation is held back.
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_TRUE(log.empty()) << "built but not woken while held";
  op->allowSceneActivation = true;
  frames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_EQ(log, (Log{"new:awake", "new:enable"}));
}

namespace {
// Moves its own node to the persistent root while the scene wakes, as the
// game's singletons do.
class GoesPersistent : public Journal {
 public:
  using Journal::Journal;
  void awake() override {
    // The entry is written first, then the node leaves the list of children that the scene may
    // still be walking through.
    Journal::awake();
    engine::App::get().scenes().dontDestroyOnLoad(node());
  }
};
}  // namespace

TEST_F(EngineTest, NodeMadePersistentWhileWakingDoesNotHideItsSiblings) {
  Log& log = journal_;
  load([&](engine::Node& r) {
    r.addChild("Single").addComponent<GoesPersistent>("single", log);
    r.addChild("Next").addComponent<Journal>("next", log);
  });
  // Looks for an entry anywhere in the journal, because this test is about no hook being lost and
  // not about their order.
  auto has = [&](const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
  };
  // Single leaves the root while the scene wakes, which moves Next up into its place. A walk by
  // plain index would then step over Next and never wake it.
  EXPECT_TRUE(has("next:awake"));
  EXPECT_TRUE(has("next:enable"));
  EXPECT_TRUE(has("single:enable")) << "the moved node is enabled in its new tree";
  EXPECT_NE(app_->scenes().persistentRoot().child("Single"), nullptr);
}
