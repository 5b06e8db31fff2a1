/*
 * Checks which node lies under a point and when a press and release count as a click. The scenes
 * are built from boxes with a component that accepts pointer events and records its node's name in
 * a list owned by the test. Raycasts are asked for directly, while clicks go through the app's
 * input and need a frame to run before the list is read.
 */
#include <gtest/gtest.h>

#include "engine/input.hpp"
#include "engine_fixture.hpp"
#include "ui_fixture.hpp"

using enginetest::box;
using enginetest::EngineTest;

namespace {

// Makes its node hittable and takes the press, so that a click can follow. The list is held by
// reference and shared by all targets of a test, which keeps the clicks in order.
class Target : public engine::Component {
 public:
  explicit Target(std::vector<std::string>& clicks) : clicks_(clicks) {}
  bool raycastTarget() const override { return true; }
  bool onPointerDown(const engine::PointerEvent&) override { return true; }
  bool onPointerClick(const engine::PointerEvent&) override {
    clicks_.push_back(node().name());
    return true;
  }

 private:
  std::vector<std::string>& clicks_;
};

// Closes its node and everything below it to raycasts; the point then falls through to whatever
// lies behind.
class Blocker : public engine::Component {
 public:
  bool allowsRaycastInto(engine::Vec2, const engine::DrawInfo&) const override { return false; }
};

}  // namespace

TEST_F(EngineTest, RaycastPicksTheTopMostTarget) {
  std::vector<std::string> clicks;
  load([&](engine::Node& r) {
    auto& back = box(r, "Back", {0, 0, 1080, 1920});
    back.addComponent<Target>(clicks);
    auto& panel = box(r, "Panel", {100, 100, 400, 400});
    panel.addComponent<Target>(clicks);
    box(panel, "Inner", {50, 50, 100, 100}).addComponent<Target>(clicks);
    auto& front = box(r, "Front", {0, 0, 1080, 1920});
    front.sortingOrder = -1;  // drawn first despite its place in the list
    front.addComponent<Target>(clicks);
  });
  struct Case {
    engine::Vec2 at;
    const char* expect;
  };
  // Inner covers 150 to 250 on screen, its offset of 50 added to the panel's 100, so 120 hits the
  // panel beside it. At (700, 900) only Back and Front overlap, and Front loses although it was
  // added last, because its order of -1 puts it behind.
  for (const auto& c :
       {Case{{175, 175}, "Inner"}, Case{{120, 120}, "Panel"}, Case{{700, 900}, "Back"}}) {
    engine::Node* hit = app_->raycast(c.at);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name(), c.expect) << "at " << c.at.x << "," << c.at.y;
  }
}

TEST_F(EngineTest, InactiveAndBlockedNodesAreNotHit) {
  std::vector<std::string> clicks;
  load([&](engine::Node& r) {
    box(r, "Back", {0, 0, 1080, 1920}).addComponent<Target>(clicks);
    auto& hidden = box(r, "Hidden", {0, 0, 500, 500});
    hidden.addComponent<Target>(clicks);
    hidden.setActive(false);
    auto& group = box(r, "Group", {600, 0, 400, 400});
    group.addComponent<Blocker>();
    box(group, "Child", {0, 0, 400, 400}).addComponent<Target>(clicks);
  });
  // Hidden covers this point in front of Back but is inactive.
  EXPECT_EQ(app_->raycast({100, 100})->name(), "Back");
  // Child is a target at this very point; the blocker on its parent keeps it from being found.
  EXPECT_EQ(app_->raycast({700, 100})->name(), "Back");
}

TEST_F(EngineTest, ScaledParentScalesItsChildrensHitArea) {
  std::vector<std::string> clicks;
  load([&](engine::Node& r) {
    auto& parent = box(r, "Parent", {0, 0, 200, 200});
    parent.rect.localScale = {2.f, 2.f};  // around its pivot at the top-left
    box(parent, "Child", {100, 100, 50, 50}).addComponent<Target>(clicks);
  });
  // Scaled by 2, the child covers 200 to 300 on screen instead of 100 to 150. 120 would hit it
  // without the scale, and the parent itself is no target.
  EXPECT_EQ(app_->raycast({120, 120}), nullptr);
  ASSERT_NE(app_->raycast({250, 250}), nullptr);
  EXPECT_EQ(app_->raycast({250, 250})->name(), "Child");
}

TEST_F(EngineTest, ClickNeedsPressAndReleaseOnTheSameTarget) {
  std::vector<std::string> clicks;
  load([&](engine::Node& r) {
    box(r, "A", {0, 0, 500, 500}).addComponent<Target>(clicks);
    box(r, "B", {500, 0, 500, 500}).addComponent<Target>(clicks);
  });
  // Press and release both come before a frame has run; they must still make one click.
  app_->input().pointerDown({100, 100});
  app_->input().pointerUp({100, 100});
  frames(1);
  // Pressed on A and released over B: neither may get a click, so A's first one stays alone in the
  // list.
  app_->input().pointerDown({100, 100});
  frames(1);
  app_->input().pointerUp({700, 100});
  frames(1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"A"}));
}
