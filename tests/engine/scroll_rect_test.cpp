/*
 * Drives scrolling lists with simulated pointer input and checks where the content ends up, what
 * gets clicked and what is drawn. Canvas y grows downwards, so scrolling on moves the content to
 * negative y; with 2000 units of content in an 800-unit view the offset runs from 0 at the top to
 * -1200 at the end. Input is queued on the app and followed by a frame, so movement and release
 * speed depend on how far the pointer travels per frame.
 */
#include "engine/ui/scroll_rect.hpp"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "ui_fixture.hpp"

using enginetest::box;
using enginetest::RenderTest;
using enginetest::UiTest;

namespace {

// A 600x800 viewport at (100, 200) over a column of twenty 100-tall buttons.
struct List {
  engine::ScrollRect* scroll = nullptr;
  engine::Node* content = nullptr;
  std::vector<engine::Node*> items;
  // Shared by all twenty buttons, so a test can tell that nothing was clicked without knowing
  // which item was under the pointer.
  int clicks = 0;
};

void buildList(engine::Node& r, List& list) {
  auto& view = box(r, "View", {100, 200, 600, 800});
  auto& content = view.addChild("Content");
  // Anchored across the view's top edge with the pivot there too: the width follows the view, and
  // an anchored y of 0 means scrolled to the top.
  content.rect.anchorMin = {0.f, 0.f};
  content.rect.anchorMax = {1.f, 0.f};
  content.rect.pivot = {0.5f, 0.f};
  content.rect.sizeDelta = {0.f, 2000.f};
  list.content = &content;
  list.scroll = &view.addComponent<engine::ScrollRect>(content);
  for (int i = 0; i < 20; ++i) {
    auto& item =
        box(content, "Item" + std::to_string(i), {0, 100.f * static_cast<float>(i), 600, 100});
    item.addComponent<engine::Image>(engine::Color{0, 0, 255, 255});
    // The button keeps a reference to the list, so the list must stay in place for as long as
    // clicks can arrive.
    item.addComponent<engine::Button>([&list] { ++list.clicks; });
    list.items.push_back(&item);
  }
}

float contentY(const List& l) {
  return l.content->rect.anchoredPosition.y;
}

}  // namespace

class ScrollRectTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    load([this](engine::Node& r) { buildList(r, list_); });
    // One frame runs before the test body, so that the tests start from a scene that has been
    // updated once.
    frames(1);
  }
  // Drags from one canvas point to another in even steps, one frame each.
  void drag(engine::Vec2 from, engine::Vec2 to, int steps, bool release = true) {
    app_->input().pointerDown(from);
    frames(1);
    for (int i = 1; i <= steps; ++i) {
      // The last step has i equal to steps, so the pointer ends exactly on the target before any
      // release.
      app_->input().pointerMove(lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
      frames(1);
    }
    // Without a release the pointer stays down, and the caller has to send the pointerUp itself.
    if (release) {
      app_->input().pointerUp(to);
      frames(1);
    }
  }
  List list_;
};

TEST_F(ScrollRectTest, DragFollowsTheFingerAndDoesNotClick) {
  // Content moves along with the finger, so Item6 is under it at both ends: 800 - 200 = 600 and
  // 500 - 200 + 300 = 600. Only recognising the drag can prevent a click here.
  drag({400, 800}, {400, 500}, 10, false);
  EXPECT_NEAR(contentY(list_), -300.f, 0.5f);
  app_->input().pointerUp({400, 500});
  frames(1);
  EXPECT_EQ(list_.clicks, 0) << "a drag is no tap";
}

TEST_F(ScrollRectTest, FlingGlidesOnSlowsDownAndStaysInBounds) {
  // 150 units in five frames is 30 per frame, or about 1800 units per second at release.
  drag({400, 900}, {400, 750}, 5);
  float at_release = contentY(list_);
  frames(10);
  EXPECT_LT(contentY(list_), at_release - 20.f) << "keeps moving after release";
  frames(600);
  // Compared exactly: the speed has to be set to zero at some point, not just decay towards it.
  EXPECT_EQ(list_.scroll->velocity().y, 0.f) << "comes to rest";
  EXPECT_LT(contentY(list_), -300.f) << "went well past the drag";
  EXPECT_GT(contentY(list_), -1200.f) << "a gentle fling stops before the end";
}

TEST_F(ScrollRectTest, HardFlingEndsAtTheBottomEnd) {
  // Each pull covers 780 units, 2340 in all, which is more than the 1200 available. Start and end
  // both lie inside the viewport.
  for (int i = 0; i < 3; ++i) {
    drag({400, 990}, {400, 210}, 3);
  }
  frames(600);
  EXPECT_NEAR(contentY(list_), -1200.f, 0.5f);
  EXPECT_NEAR(list_.scroll->verticalNormalizedPosition(), 0.f, 1e-3f);
}

TEST_F(ScrollRectTest, PullPastTheTopStretchesThenSpringsBack) {
  struct Case {
    const char* what;
    engine::ScrollRect::MovementType type;
    bool stretches;
  };
  const Case cases[] = {{"elastic", engine::ScrollRect::MovementType::Elastic, true},
                        {"clamped", engine::ScrollRect::MovementType::Clamped, false}};
  for (const auto& c : cases) {
    list_.scroll->movementType = c.type;
    // Back to the top, so that the second case does not depend on where the first one came to
    // rest.
    list_.scroll->setVerticalNormalizedPosition(1.f);
    // A 400-unit pull downwards with the finger kept on, so the stretch is seen before any spring
    // back.
    drag({400, 300}, {400, 700}, 8, false);
    if (c.stretches) {
      EXPECT_GT(contentY(list_), 20.f) << c.what;
      EXPECT_LT(contentY(list_), 400.f) << c.what << ": gives less than the pull";
    } else {
      EXPECT_EQ(contentY(list_), 0.f) << c.what;
    }
    app_->input().pointerUp({400, 700});
    frames(120);
    EXPECT_NEAR(contentY(list_), 0.f, 0.5f) << c.what;
  }
}

TEST_F(ScrollRectTest, NormalizedPositionAndScrollTo) {
  EXPECT_NEAR(list_.scroll->verticalNormalizedPosition(), 1.f, 1e-4f) << "starts at the top";
  list_.scroll->setVerticalNormalizedPosition(0.f);
  EXPECT_NEAR(contentY(list_), -1200.f, 0.01f);
  // The normalized value runs from 1 at the top to 0 at the end, so the offset is -1200 * (1 - n),
  // here -600. No frame is needed for it to apply.
  list_.scroll->setVerticalNormalizedPosition(0.5f);
  EXPECT_NEAR(contentY(list_), -600.f, 0.01f);
  struct Case {
    int item;
    float y;
  };
  // Item 8's centre (850) lands at the view's centre (400); items near an end stop at it.
  for (const auto& c : {Case{8, -450.f}, Case{19, -1200.f}, Case{1, 0.f}}) {
    // Item 19 would need 1950 - 400 = 1550, which is cut to 1200; item 1 would need 150 - 400 =
    // -250, cut to 0.
    list_.scroll->scrollTo(*list_.items[static_cast<std::size_t>(c.item)]);
    EXPECT_NEAR(contentY(list_), c.y, 0.01f) << "item " << c.item;
  }
}

TEST_F(ScrollRectTest, ContentOutsideTheViewportIsNotHit) {
  struct Case {
    engine::Vec2 at;
    const char* expect;
  };
  // Item 9 spans canvas y 1100..1200, below the viewport's bottom (1000).
  for (const auto& c : {Case{{400, 250}, "Item0"}, Case{{400, 950}, "Item7"},
                        Case{{400, 1150}, nullptr}, Case{{50, 250}, nullptr}}) {
    engine::Node* hit = app_->raycast(c.at);
    if (c.expect) {
      ASSERT_NE(hit, nullptr) << c.at.y;
      EXPECT_EQ(hit->name(), c.expect);
    } else {
      EXPECT_EQ(hit, nullptr) << "hit " << (hit ? hit->name() : "") << " at " << c.at.y;
    }
  }
  // Down and up on the same spot would count as a tap if the clipped Item9 could still be reached.
  app_->input().pointerDown({400, 1150});
  app_->input().pointerUp({400, 1150});
  frames(1);
  EXPECT_EQ(list_.clicks, 0);
}

TEST_F(RenderTest, ScrollRectClipsItsContentToTheViewport) {
  List list;
  load([&](engine::Node& r) { buildList(r, list); });
  frames(1);
  grab();
  // Items are pure blue, so the blue channel tells them from the background. Unclipped, y 1010
  // would show Item8 and y 1500 Item13.
  EXPECT_GT(pixel(400, 990).b, 200) << "inside the viewport";
  EXPECT_LT(pixel(400, 1010).b, 20) << "below it, clipped";
  EXPECT_LT(pixel(400, 1500).b, 20);
}

TEST_F(ScrollRectTest, TouchingAGlidingListStopsIt) {
  drag({400, 900}, {400, 600}, 5);
  frames(5);
  // Makes sure the list is really gliding; otherwise the zero speed below would prove nothing.
  ASSERT_NE(list_.scroll->velocity().y, 0.f);
  app_->input().pointerDown({400, 500});
  frames(1);
  EXPECT_EQ(list_.scroll->velocity().y, 0.f);
  float held = contentY(list_);
  frames(10);
  EXPECT_EQ(contentY(list_), held);
  app_->input().pointerUp({400, 500});
  frames(1);
}

TEST_F(UiTest, NestedListsShareDragsByDirection) {
  engine::ScrollRect* outer = nullptr;
  engine::ScrollRect* inner = nullptr;
  load([&](engine::Node& r) {
    auto& view = box(r, "Outer", {0, 0, 1080, 1000});
    auto& content = box(view, "Content", {0, 0, 1080, 3000});
    outer = &view.addComponent<engine::ScrollRect>(content);
    auto& strip = box(content, "Strip", {0, 100, 1080, 300});
    auto& strip_content = box(strip, "Cards", {0, 0, 4000, 300});
    inner = &strip.addComponent<engine::ScrollRect>(strip_content);
    // The strip takes sideways movement only, which leaves up and down drags for the outer list.
    inner->horizontal = true;
    inner->vertical = false;
  });
  frames(1);
  auto drag = [&](engine::Vec2 from, engine::Vec2 to) {
    app_->input().pointerDown(from);
    frames(1);
    for (int i = 1; i <= 4; ++i) {
      app_->input().pointerMove(lerp(from, to, static_cast<float>(i) / 4.f));
      frames(1);
    }
    app_->input().pointerUp(to);
    frames(1);
  };
  // 400 units sideways against 10 down: the main direction decides, and the outer list must not
  // move even by those 10.
  drag({800, 250}, {400, 260});
  EXPECT_LT(inner->content->rect.anchoredPosition.x, -300.f) << "sideways moves the strip";
  EXPECT_EQ(outer->content->rect.anchoredPosition.y, 0.f);
  // The outer list is still at 0, so this drag also starts on the strip, at y 100 to 400, and yet
  // has to reach the page.
  drag({800, 350}, {810, 150});
  EXPECT_LT(outer->content->rect.anchoredPosition.y, -150.f) << "up and down moves the page";
}
