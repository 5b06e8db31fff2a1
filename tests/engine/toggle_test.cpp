/*
 * Taps a switched-on toggle through the app's input and follows each change in three places: the
 * toggle's state, its checkmark node and the values its listener heard.
 */
#include "engine/ui/toggle.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "ui_fixture.hpp"

using enginetest::box;
using enginetest::UiTest;

TEST_F(UiTest, ToggleFlipsOnTapAndShowsItsCheckmark) {
  engine::Toggle* toggle = nullptr;
  engine::Node* mark = nullptr;
  load([&](engine::Node& r) {
    auto& n = box(r, "Music", {100, 100, 200, 100});
    toggle = &n.addComponent<engine::Toggle>(true);
    mark = &box(n, "Check", {0, 0, 50, 50});
    toggle->checkmark = mark;
    box(n, "Label", {60, 0, 140, 100}).addComponent<engine::Text>("Music");
  });
  // The listener joins after the toggle was built switched on, so that first value is not in the
  // list.
  std::vector<bool> heard;
  toggle->addListener([&](bool on) { heard.push_back(on); });
  EXPECT_TRUE(mark->activeSelf());
  for (bool expect : {false, true}) {
    app_->input().pointerDown({150, 150});
    app_->input().pointerUp({150, 150});
    frames(1);
    EXPECT_EQ(toggle->isOn(), expect);
    EXPECT_EQ(mark->activeSelf(), expect);
  }
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  // The checkmark still follows a silent set; only the listener is left out.
  toggle->setIsOn(false, /*notify=*/false);
  EXPECT_EQ(heard.size(), 2u) << "a silent set tells nobody";
  EXPECT_FALSE(mark->activeSelf());
  EXPECT_EQ(toggle->label(), "Music");
  // The toggle is off here, so a tap that got through would turn it on and be noticed.
  toggle->setInteractable(false);
  app_->input().pointerDown({150, 150});
  app_->input().pointerUp({150, 150});
  frames(1);
  EXPECT_FALSE(toggle->isOn()) << "not interactable";
  EXPECT_FALSE(toggle->isClickable());
}
