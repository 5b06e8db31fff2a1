/*
 * Renders images and lines and reads single pixels back to check what was drawn. The usual path is
 * load() to build a scene, frames() to draw it, grab() to fetch the picture and pixel() to look at
 * a point. A change to a component shows only after another frames() and grab(). The fixture adds
 * an asset folder holding one SVG, so sprite paths in the tests are relative to that folder. Probe
 * points are chosen a few pixels or more away from edges, where blending could blur the answer.
 */
#include "engine/ui/image.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/render/resources.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/line_renderer.hpp"
#include "support/log_capture.hpp"
#include "ui_fixture.hpp"

using enginetest::box;
using enginetest::RenderTest;

namespace {

constexpr engine::Color kPureRed{255, 0, 0, 255};
constexpr engine::Color kPureBlue{0, 0, 255, 255};

// The limits leave room for rounding and smoothed edges, but a half-faded red of about 128 does
// not pass.
bool isRed(engine::Color c) {
  return c.r > 200 && c.g < 50 && c.b < 50;
}
// Black stands for the bare background, so this means that nothing was drawn at the point.
bool isBlack(engine::Color c) {
  return c.r < 20 && c.g < 20 && c.b < 20;
}

// An asset folder with a plain blue square in SVG, made for the test.
class ImageRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The base SetUp may skip the test and leave app_ null. A skip returns only from the function
    // it stands in, so this one has to stop by itself before it uses the app.
    if (!app_) {
      return;
    }
    // One folder per process: ctest runs the cases of this file side by side.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("quillo_image_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "art");
    std::ofstream(dir_ / "art" / "blue.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' viewBox='0 0 100 "
           "50'><rect width='100' height='50' fill='#0000ff'/></svg>";
    // Has to happen before load(), so that the sprites of the scene are looked up in the new
    // folder.
    app_->resources().setAssetDir(dir_.string());
  }
  std::filesystem::path dir_;
};

}  // namespace

TEST_F(ImageRenderTest, HorizontalFillCoversItsShareFromTheOrigin) {
  engine::Image* img = nullptr;
  load([&](engine::Node& r) {
    img = &box(r, "Bar", {100, 100, 400, 100}).addComponent<engine::Image>(kPureRed);
    img->fillMethod = engine::Image::FillMethod::Horizontal;
  });
  struct Case {
    const char* what;
    float amount;
    engine::Image::FillOrigin origin;
    int red_x, black_x;
  };
  // The bar runs from x 100 to 500, so a quarter is 100 pixels. From the left it ends at 200, from
  // the right at 400, and three quarters from the left end at 400 too. Each case probes 10 pixels
  // to either side of that edge.
  const Case cases[] = {
      {"a quarter from the left", 0.25f, engine::Image::FillOrigin::Left, 190, 210},
      {"a quarter from the right", 0.25f, engine::Image::FillOrigin::Right, 410, 390},
      {"three quarters from the left", 0.75f, engine::Image::FillOrigin::Left, 390, 410},
  };
  for (const auto& c : cases) {
    img->fillAmount = c.amount;
    img->fillOrigin = c.origin;
    frames(1);
    grab();
    EXPECT_TRUE(isRed(pixel(c.red_x, 150))) << c.what;
    EXPECT_TRUE(isBlack(pixel(c.black_x, 150))) << c.what;
  }
  // The image still has its full rect here, so only the zero amount can keep it from being drawn.
  img->fillAmount = 0.f;
  frames(1);
  grab();
  EXPECT_TRUE(isBlack(pixel(110, 150))) << "empty fill draws nothing";
}

TEST_F(ImageRenderTest, RadialFillSweepsClockwiseFromItsOrigin) {
  engine::Image* img = nullptr;
  load([&](engine::Node& r) {
    img = &box(r, "Clock", {100, 100, 200, 200}).addComponent<engine::Image>(kPureRed);
    img->fillMethod = engine::Image::FillMethod::Radial360;
    img->fillOrigin = engine::Image::FillOrigin::Top;
  });
  // Quadrant centres of the 200x200 rect centred at (200, 200).
  const int tr[] = {250, 150}, br[] = {250, 250}, bl[] = {150, 250}, tl[] = {150, 150};
  struct Case {
    const char* what;
    float amount;
    bool clockwise;
    bool tr, br, bl, tl;
  };
  // Each quarter of the amount fills one whole quadrant. Clockwise from the top the order is top
  // right, bottom right, bottom left, top left; counter-clockwise the first quarter is the top
  // left. The quadrant centres lie far from the sweep's edges.
  const Case cases[] = {
      {"a quarter clockwise from the top", 0.25f, true, true, false, false, false},
      {"half clockwise", 0.5f, true, true, true, false, false},
      {"three quarters clockwise", 0.75f, true, true, true, true, false},
      {"a quarter counter-clockwise", 0.25f, false, false, false, false, true},
      {"full", 1.f, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    img->fillAmount = c.amount;
    img->fillClockwise = c.clockwise;
    frames(1);
    grab();
    EXPECT_EQ(isRed(pixel(tr[0], tr[1])), c.tr) << c.what << " top right";
    EXPECT_EQ(isRed(pixel(br[0], br[1])), c.br) << c.what << " bottom right";
    EXPECT_EQ(isRed(pixel(bl[0], bl[1])), c.bl) << c.what << " bottom left";
    EXPECT_EQ(isRed(pixel(tl[0], tl[1])), c.tl) << c.what << " top left";
  }
}

TEST_F(ImageRenderTest, SvgSpriteIsDrawnAndKeepsItsAspectWhenAsked) {
  engine::Image* img = nullptr;
  load([&](engine::Node& r) {
    img = &box(r, "Pic", {100, 100, 200, 200}).addComponent<engine::Image>("art/blue.svg");
    img->preserveAspect = true;
  });
  frames(1);
  grab();
  // 2:1 picture in a square: a band through the middle, empty above and below.
  EXPECT_GT(pixel(200, 200).b, 200) << "middle";
  // Fitted to the 200 pixel width, the picture is 100 high and covers y 150 to 250. Both 120 and
  // 280 are inside the rect but outside that band.
  EXPECT_TRUE(isBlack(pixel(200, 120))) << "above the band";
  EXPECT_TRUE(isBlack(pixel(200, 280))) << "below the band";
  img->preserveAspect = false;
  frames(1);
  grab();
  EXPECT_GT(pixel(200, 120).b, 200) << "stretched to the rect";
}

TEST_F(ImageRenderTest, MissingSpriteDrawsItsColourAndLogsOnce) {
  // Capturing starts before the scene is built, so a message is caught whether the file is looked
  // up on load or on drawing.
  testsupport::LogCapture log;
  load([&](engine::Node& r) {
    box(r, "Pic", {100, 100, 200, 200}).addComponent<engine::Image>("art/none.svg", kPureRed);
  });
  // Several frames are drawn, so a message repeated for each frame would push the count above 1.
  frames(3);
  grab();
  EXPECT_TRUE(isRed(pixel(200, 200)));
  int lines = 0;
  for (const auto& line : log.lines()) {
    lines += line.find("resources: missing file art/none.svg") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(lines, 1);
}

TEST_F(ImageRenderTest, GroupAlphaFadesChildrenAndRestoresAfter) {
  load([&](engine::Node& r) {
    // The group sits on the same node as the red image, so it fades that image as well as the
    // child. The child's blue comes to about 128, and the red of 128 beneath it is halved to 64.
    // Were the group's alpha applied twice to the child, its blue would be only about 64.
    auto& faded = box(r, "Faded", {0, 0, 540, 300});
    faded.addComponent<engine::Image>(kPureRed);
    faded.addComponent<engine::CanvasGroup>(0.5f);
    box(faded, "Child", {0, 0, 200, 200}).addComponent<engine::Image>(kPureBlue);
    box(r, "After", {600, 0, 200, 200}).addComponent<engine::Image>(kPureRed);
  });
  frames(1);
  grab();
  EXPECT_NEAR(pixel(300, 250).r, 128, 3) << "the group's own image is faded too";
  // Half-alpha blue over the half-faded red: the group alpha applies once.
  EXPECT_NEAR(pixel(100, 100).b, 128, 3) << "child over a faded parent";
  EXPECT_NEAR(pixel(100, 100).r, 64, 3) << "child over a faded parent";
  EXPECT_EQ(pixel(700, 100).r, 255) << "a sibling after the group is not faded";
}

TEST_F(ImageRenderTest, LineRendererDrawsThickRoundJoinedLines) {
  load([&](engine::Node& r) {
    // The node fills the screen from its origin, so the points of the line are screen pixels.
    auto& line =
        box(r, "Trail", {0, 0, 1080, 1920}).addComponent<engine::LineRenderer>(20.f, kPureRed);
    line.setPoints({{100, 100}, {500, 100}, {500, 500}});
  });
  frames(1);
  grab();
  struct Case {
    const char* what;
    int x, y;
    bool red;
  };
  // A width of 20 reaches 10 pixels to each side. At the corner (500, 100) the point (506, 94) is
  // about 8.5 away and covered, while (508, 92) is about 11.3 away and must stay empty; a square
  // corner would fill it. The cap likewise covers 7 pixels past the end but not 15.
  const Case cases[] = {
      {"on the first segment", 300, 100, true}, {"inside its width", 300, 108, true},
      {"outside its width", 300, 113, false},   {"on the second segment", 500, 300, true},
      {"round outer corner", 506, 94, true},    {"beyond a round corner", 508, 92, false},
      {"round end cap", 93, 100, true},         {"past the end cap", 85, 100, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isRed(pixel(c.x, c.y)), c.red) << c.what;
  }
}

TEST_F(ImageRenderTest, SeeThroughLineBlendsOnceAtItsJoins) {
  load([&](engine::Node& r) {
    auto& line = box(r, "Trail", {0, 0, 1080, 1920})
                     .addComponent<engine::LineRenderer>(20.f, engine::Color{255, 0, 0, 128});
    // The last two segments are about 5 pixels long, far shorter than the line is wide, so they
    // overlap each other and the long segment heavily.
    line.setPoints({{100, 100}, {500, 100}, {500, 500}, {505, 502}, {510, 500}});
    box(r, "After", {700, 700, 100, 100}).addComponent<engine::Image>(kPureBlue);
  });
  frames(1);
  grab();
  engine::Color segment = pixel(300, 100);
  EXPECT_NEAR(segment.r, 128, 3);
  // The middle of a segment gives the reference, since nothing overlaps there. Blending a join
  // twice would raise its red from about 128 to about 192.
  for (auto [x, y] : {std::pair{500, 100}, std::pair{500, 498}, std::pair{505, 500}}) {
    EXPECT_NEAR(pixel(x, y).r, segment.r, 2) << "join at " << x << "," << y;
  }
  // The image comes after the line in the tree, so it would be missing if drawing the line left
  // the output pointed somewhere other than the screen.
  EXPECT_EQ(pixel(750, 750).b, 255) << "drawing goes on to the screen afterwards";
}
