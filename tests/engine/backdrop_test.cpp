#include "engine/ui/backdrop.hpp"

#include <gtest/gtest.h>

#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "ui_fixture.hpp"

using enginetest::box;
using enginetest::RenderTest;

namespace {

constexpr engine::Color kRed{255, 0, 0, 255};
constexpr engine::Color kGreen{0, 255, 0, 255};
constexpr engine::Color kBlue{0, 0, 255, 255};
constexpr engine::Color kHalfBlack{0, 0, 0, 128};

// A scene beneath, then a dialog: a half-black shade with a backdrop and a
// panel over it.
class BackdropTest : public RenderTest {
 protected:
  void build() {
    load([&](engine::Node& r) {
      beneath_ = &box(r, "Beneath", {0, 0, 1080, 1920}).addComponent<engine::Image>(kRed);
      auto& dialog = box(r, "Dialog", {0, 0, 1080, 1920});
      group_ = &dialog.addComponent<engine::CanvasGroup>(1.f);
      auto& shade = box(dialog, "Shade", {0, 0, 1080, 1920});
      shade.addComponent<engine::Image>(kHalfBlack);
      shade.addComponent<engine::Backdrop>();
      panel_ = &box(dialog, "Panel", {300, 300, 400, 400}).addComponent<engine::Image>(kBlue);
    });
  }
  engine::Image* beneath_ = nullptr;
  engine::Image* panel_ = nullptr;
  engine::CanvasGroup* group_ = nullptr;
};

TEST_F(BackdropTest, AStillDialogKeepsItsPictureAndStillDrawsItsPanelLive) {
  if (!app_) {
    GTEST_SKIP() << "no renderer";
  }
  build();
  frames(6);
  grab();
  const engine::Color shaded = pixel(100, 100);
  EXPECT_NEAR(shaded.r, 127, 3) << "red under a half-black shade";
  // The scene beneath changes, but the held picture stands for it; the panel
  // over the shade is drawn every frame.
  beneath_->color = kGreen;
  panel_->color = kRed;
  frames(2);
  grab();
  EXPECT_NEAR(pixel(100, 100).r, shaded.r, 1) << "the picture, not the scene beneath";
  EXPECT_EQ(pixel(100, 100).g, shaded.g);
  EXPECT_EQ(pixel(500, 500).r, 255) << "the panel is live";
  // The dialog starts to fade: from then on everything is drawn again.
  group_->alpha = 0.5f;
  frames(2);
  grab();
  EXPECT_GT(pixel(100, 100).g, 150) << "the new scene beneath shows through the fading shade";
}

TEST_F(BackdropTest, AHiddenAndReopenedDialogTakesANewPicture) {
  if (!app_) {
    GTEST_SKIP() << "no renderer";
  }
  build();
  frames(6);
  auto* shade = panel_->node().parent()->find("Shade");
  ASSERT_NE(shade, nullptr);
  shade->setActive(false);
  beneath_->color = kGreen;
  frames(1);
  shade->setActive(true);
  frames(6);
  grab();
  EXPECT_NEAR(pixel(100, 100).g, 127, 3) << "the picture taken after reopening";
}

}  // namespace

// On a panel, after its picture: the held frame takes the panel in too, its
// children stay live, and a change of the panel's picture or place is drawn.
TEST_F(RenderTest, ABackdropOnAPanelHoldsThePanelAndFollowsItsChanges) {
  if (!app_) {
    GTEST_SKIP() << "no renderer";
  }
  engine::Image* beneath = nullptr;
  engine::Image* panel = nullptr;
  engine::Image* child = nullptr;
  engine::Node* panel_node = nullptr;
  load([&](engine::Node& r) {
    beneath = &box(r, "Beneath", {0, 0, 1080, 1920}).addComponent<engine::Image>(kRed);
    auto& dialog = box(r, "Dialog", {0, 0, 1080, 1920});
    box(dialog, "Shade", {0, 0, 1080, 1920}).addComponent<engine::Image>(kHalfBlack);
    panel_node = &box(dialog, "Panel", {300, 300, 400, 400});
    panel = &panel_node->addComponent<engine::Image>(kBlue);
    panel_node->addComponent<engine::Backdrop>();
    child = &box(*panel_node, "Child", {0, 0, 100, 100}).addComponent<engine::Image>(kBlue);
  });
  frames(6);
  beneath->color = kGreen;
  child->color = kRed;
  frames(2);
  grab();
  EXPECT_EQ(pixel(100, 100).g, 0) << "the held picture, not the scene beneath";
  EXPECT_EQ(pixel(350, 350), kRed) << "the panel's child is live";
  EXPECT_EQ(pixel(600, 600), kBlue) << "the panel is in the picture";

  panel->color = kGreen;
  frames(2);
  grab();
  EXPECT_EQ(pixel(600, 600), kGreen) << "a new colour of the panel's picture is drawn";

  panel_node->rect.anchoredPosition.x += 100.f;
  frames(2);
  grab();
  EXPECT_EQ(pixel(750, 600), kGreen) << "the moved panel is drawn where it is";
  EXPECT_NE(pixel(320, 600), kGreen) << "and not where it was";
}

// The held frame is a full-window picture: it counts against the picture
// budget while held (cached pictures not on screen make room for it) and is
// given back when the dialog goes.
TEST_F(BackdropTest, TheHeldPictureCountsAgainstThePictureBudget) {
  if (!app_) {
    GTEST_SKIP() << "no renderer";
  }
  engine::Resources& res = app_->resources();
  engine::ShapeSpec old_shape;
  old_shape.width_px = 100;
  old_shape.height_px = 100;
  old_shape.top = {1, 2, 3, 255};
  build();
  frames(1);
  const std::size_t before = res.textureBytes();
  res.beginFrame();
  ASSERT_NE(res.shape(old_shape), nullptr);  // cached, then never drawn again
  int w = 0, h = 0;
  ASSERT_TRUE(app_->readPixels(pixels_, w, h));
  const std::size_t frame_bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  res.setTextureBudget(before + frame_bytes + 20000);
  frames(6);
  EXPECT_EQ(res.textureBytes(), before + frame_bytes) << "the held frame, the shape made room";
  EXPECT_LE(res.peakTextureBytes(), before + frame_bytes + 20000);
  auto* shade = panel_->node().parent()->find("Shade");
  ASSERT_NE(shade, nullptr);
  shade->setActive(false);
  frames(1);
  EXPECT_EQ(res.textureBytes(), before) << "given back with the dialog";
}
