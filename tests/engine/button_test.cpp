/*
 * Drives a button through the app's pointer input and checks its clicks, its pressed and disabled
 * looks, its label and its listeners. Each test builds the same small scene through build(), which
 * leaves pointers to the parts in a Scene struct. Input is queued first and takes effect when a
 * frame runs, so checks come after frames(). Only the listener test calls click() directly.
 */
#include "engine/ui/button.hpp"

#include <gtest/gtest.h>

#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "ui_fixture.hpp"

using enginetest::box;
using enginetest::UiTest;

namespace {

// The click listener made in build() holds a reference to this struct, so it has to stay in place
// for as long as the button can be clicked.
struct Scene {
  engine::Button* button = nullptr;
  engine::Image* image = nullptr;
  engine::CanvasGroup* group = nullptr;
  int clicks = 0;
};

void build(engine::Node& r, Scene& s) {
  auto& panel = box(r, "Panel", {0, 0, 1080, 1920});
  s.group = &panel.addComponent<engine::CanvasGroup>();
  auto& b = box(panel, "Play", {100, 100, 300, 120});
  s.image = &b.addComponent<engine::Image>(engine::Color{0, 128, 0, 255});
  s.button = &b.addComponent<engine::Button>([&s] { ++s.clicks; });
  // The first argument is the text as displayed and the second the logical text. They differ here
  // so that the label test can tell which of them label() returns.
  box(b, "Label", {0, 0, 300, 120})
      .addComponent<engine::Text>("shaped", 40)
      .setText("shaped", "Play");
}

}  // namespace

TEST_F(UiTest, ButtonClicksOnPressAndReleaseOverIt) {
  Scene s;
  load([&](engine::Node& r) { build(r, s); });
  struct Case {
    const char* what;
    engine::Vec2 down, up;
    int clicks;
  };
  // The button covers x 100 to 400 and y 100 to 220, so (150, 150) is on it and (900, 900) is on
  // the bare panel. A click needs both the press and the release on the button.
  const Case cases[] = {
      {"tap inside", {150, 150}, {150, 150}, 1},
      {"release outside", {150, 150}, {900, 900}, 0},
      {"press outside", {900, 900}, {150, 150}, 0},
  };
  for (const auto& c : cases) {
    s.clicks = 0;
    app_->input().pointerDown(c.down);
    // The press gets a frame of its own, so the release arrives as a separate step. The
    // interactable test below sends both within one frame, and that must count as a tap too.
    frames(1);
    app_->input().pointerUp(c.up);
    frames(1);
    EXPECT_EQ(s.clicks, c.clicks) << c.what;
  }
}

TEST_F(UiTest, ButtonShowsPressAndReleasesIt) {
  Scene s;
  load([&](engine::Node& r) { build(r, s); });
  frames(1);
  app_->input().pointerDown({150, 150});
  frames(1);
  EXPECT_TRUE(s.button->pressed());
  EXPECT_LT(s.button->node().rect.localScale.x, 1.f);
  EXPECT_EQ(s.image->tint, s.button->pressedTint);
  app_->input().pointerUp({150, 150});
  frames(1);
  EXPECT_FALSE(s.button->pressed());
  EXPECT_EQ(s.button->node().rect.localScale.x, 1.f);
  // A default Color is the untouched tint, so nothing of the pressed look may remain.
  EXPECT_EQ(s.image->tint, engine::Color{});
}

TEST_F(UiTest, ButtonIgnoresTapsWhenNotInteractable) {
  Scene s;
  load([&](engine::Node& r) { build(r, s); });
  struct Case {
    const char* what;
    bool button_on, group_on, group_blocks;
    int clicks;
    bool clickable;
  };
  const Case cases[] = {
      {"all on", true, true, true, 1, true},
      {"button off", false, true, true, 0, false},
      {"group not interactable", true, false, true, 0, false},
      {"group lets taps through", true, true, false, 0, false},
  };
  // All three switches are set again for each case, so no case depends on the one before.
  for (const auto& c : cases) {
    s.clicks = 0;
    s.button->setInteractable(c.button_on);
    s.group->interactable = c.group_on;
    s.group->blocksRaycasts = c.group_blocks;
    app_->input().pointerDown({150, 150});
    app_->input().pointerUp({150, 150});
    frames(1);
    EXPECT_EQ(s.clicks, c.clicks) << c.what;
    EXPECT_EQ(s.button->isClickable(), c.clickable) << c.what;
    // The case where the group lets taps through is left out: the button cannot be clicked there,
    // but its tint is not checked.
    if (!c.button_on || !c.group_on) {
      EXPECT_EQ(s.image->tint, s.button->disabledTint) << c.what;
    }
  }
}

TEST_F(UiTest, ButtonLabelIsTheLogicalTextUnlessSet) {
  Scene s;
  load([&](engine::Node& r) { build(r, s); });
  EXPECT_EQ(s.button->label(), "Play");
  s.button->setLabel("Start");
  EXPECT_EQ(s.button->label(), "Start");
}

TEST_F(UiTest, ButtonListenerMayRemoveListeners) {
  Scene s;
  load([&](engine::Node& r) { build(r, s); });
  int second = 0;
  // This listener clears the list while the list is being called, its own entry included. The
  // first click therefore reaches both listeners and the second reaches none, which leaves both
  // counters at 1.
  s.button->addListener([&] {
    ++second;
    s.button->removeAllListeners();
  });
  s.button->click();
  s.button->click();
  EXPECT_EQ(second, 1);
  EXPECT_EQ(s.clicks, 1);
}
