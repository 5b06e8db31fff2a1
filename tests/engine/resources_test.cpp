#include "engine/render/resources.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/font_check.hpp"
#include "support/log_capture.hpp"
#include "ui_fixture.hpp"

using enginetest::RenderTest;

namespace {

// Looks for the text anywhere in a line, so whatever else the log puts around it does not matter.
int countLines(const testsupport::LogCapture& log, const std::string& text) {
  int n = 0;
  for (const auto& line : log.lines()) {
    n += line.find(text) != std::string::npos ? 1 : 0;
  }
  return n;
}

// An asset folder made for the test: a 2:1 SVG, JSON files, a broken picture.
class ResourcesTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    if (!app_) {
      return;
    }
    // One folder per process: ctest runs the cases of this file side by side.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("quillo_resources_test_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left behind.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "art");
    std::ofstream(dir_ / "art" / "wide.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>"
           "<rect width='200' height='100' fill='#ff0000'/></svg>";
    // The name says PNG but the content is plain text, so the file is found and only its decoding
    // fails.
    std::ofstream(dir_ / "art" / "broken.png") << "not a picture";
    std::ofstream(dir_ / "good.json") << R"({"levels": [1, 2, 3]})";
    // Cut off before its closing brackets, so it exists but cannot be parsed.
    std::ofstream(dir_ / "bad.json") << R"({"levels": [1, 2)";
    res().setAssetDir(dir_.string());
  }
  engine::Resources& res() { return app_->resources(); }
  std::filesystem::path dir_;
};

}  // namespace

TEST_F(ResourcesTest, JsonIsParsedOnceAndBadFilesGiveNullWithOneLogLine) {
  testsupport::LogCapture log;
  const nlohmann::json* good = res().json("good.json");
  ASSERT_NE(good, nullptr);
  EXPECT_EQ((*good)["levels"].size(), 3u);
  // The same pointer, not merely equal content, shows that the file was not parsed again.
  EXPECT_EQ(res().json("good.json"), good) << "cached";
  // The second round must be answered from the remembered failure; asking the disk again would log
  // a second line.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(res().json("bad.json"), nullptr);
    EXPECT_EQ(res().json("none.json"), nullptr);
  }
  EXPECT_EQ(countLines(log, "resources: malformed JSON in bad.json"), 1);
  EXPECT_EQ(countLines(log, "resources: missing file none.json"), 1);
}

TEST_F(ResourcesTest, SvgIsRasterisedPerSizeStepAndCached) {
  const engine::Sprite* small = res().sprite("art/wide.svg", 100);
  ASSERT_NE(small, nullptr);
  EXPECT_FLOAT_EQ(small->aspect, 2.f);
  EXPECT_GE(small->width_px, 100) << "never smaller than asked";
  EXPECT_EQ(small->height_px * 2, small->width_px);
  // Widths are rounded up to shared steps, so a small change in layout does not cost a new
  // texture.
  EXPECT_EQ(res().sprite("art/wide.svg", 110), small) << "same size step, same texture";
  const engine::Sprite* big = res().sprite("art/wide.svg", 700);
  ASSERT_NE(big, nullptr);
  EXPECT_NE(big, small);
  EXPECT_GE(big->width_px, 700);
  // For 700 the step may be no wider than 1050.
  EXPECT_LE(big->width_px, 700 * 3 / 2) << "at most half again the size asked";
}

TEST_F(ResourcesTest, PngLoadsAtItsOwnSize) {
  // An empty scene has to be drawn once so that there is a frame to save.
  load([](engine::Node&) {});
  frames(1);
  ASSERT_TRUE(app_->saveScreenshot((dir_ / "art" / "shot.png").string()));
  // The 64 asked for has no effect: a PNG keeps the pixels it has, here the full 1080 x 1920
  // screen.
  const engine::Sprite* s = res().sprite("art/shot.png", 64);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width_px, 1080);
  EXPECT_EQ(s->height_px, 1920);
}

TEST_F(ResourcesTest, BrokenOrMissingPicturesGiveNull) {
  testsupport::LogCapture log;
  // Asked twice, so the single log line expected for each file shows that the failure is kept.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(res().sprite("art/broken.png", 64), nullptr);
    EXPECT_EQ(res().sprite("art/none.svg", 64), nullptr);
  }
  EXPECT_EQ(countLines(log, "resources: cannot read picture art/broken.png"), 1);
  EXPECT_EQ(countLines(log, "resources: missing file art/none.svg"), 1);
}

TEST_F(ResourcesTest, WithoutRendererTexturesAreNullButMetricsWork) {
  QUILLO_REQUIRE_FONT();
  res().setRenderer(nullptr);
  EXPECT_EQ(res().sprite("art/wide.svg", 100), nullptr);
  ASSERT_TRUE(res().spriteAspect("art/wide.svg").has_value());
  EXPECT_FLOAT_EQ(*res().spriteAspect("art/wide.svg"), 2.f);
  res().setAssetDir(enginetest::assetDir());
  engine::Font* f = res().font(engine::Resources::kDefaultFont, 40);
  ASSERT_NE(f, nullptr);
  EXPECT_GT(res().advance(*f, U'\uFEE1'), 0) << "a Persian presentation form has width";
  EXPECT_EQ(res().glyph(*f, U'a'), nullptr) << "no texture without a renderer";
}

TEST_F(ResourcesTest, SvgAspectComesFromItsTagWithoutARaster) {
  std::ofstream(dir_ / "art" / "box.svg")
      << "<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg'\n viewBox='0 0 300 100'>"
         "<rect width='300' height='100' fill='#00ff00'/></svg>";
  std::ofstream(dir_ / "art" / "px.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width=\"90px\" height=\"30px\"></svg>";
  // With no renderer no texture can be made, so the aspects below must come from the text of the
  // files.
  res().setRenderer(nullptr);
  EXPECT_FLOAT_EQ(res().spriteAspect("art/box.svg").value_or(0.f), 3.f) << "from the viewBox";
  EXPECT_FLOAT_EQ(res().spriteAspect("art/px.svg").value_or(0.f), 3.f) << "px lengths";
  EXPECT_FLOAT_EQ(res().spriteAspect("art/wide.svg").value_or(0.f), 2.f);
  EXPECT_EQ(res().spriteTextureCount(), 0u) << "no picture made to learn a size";
}

TEST_F(ResourcesTest, ExactSpritesHaveTheAskedPixels) {
  const engine::Sprite* s = res().spriteExact("art/wide.svg", 333, 167);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width_px, 333);
  // The picture is 2:1, so a width of 333 calls for a height of 166.5, which may be rounded either
  // way.
  EXPECT_GE(s->height_px, 166);
  EXPECT_LE(s->height_px, 167);
  EXPECT_EQ(res().spriteExact("art/wide.svg", 333, 167), s) << "cached";
}

TEST_F(ResourcesTest, TheBudgetFreesTheLeastRecentlyDrawnFirst) {
  // Three 100x100 shapes are 40000 bytes each; the budget holds two.
  res().setTextureBudget(100000);
  // Only the red value differs, which is enough to make each shape a texture of its own.
  auto spec = [](unsigned char r) {
    engine::ShapeSpec s;
    s.width_px = 100;
    s.height_px = 100;
    s.top = {r, 0, 0, 255};
    return s;
  };
  // Each shape gets its own frame, because age is counted by the frame in which a texture was last
  // drawn.
  res().beginFrame();
  ASSERT_NE(res().shape(spec(1)), nullptr);
  res().beginFrame();
  ASSERT_NE(res().shape(spec(2)), nullptr);
  res().beginFrame();
  ASSERT_NE(res().shape(spec(1)), nullptr) << "drawn again: now the newer of the two";
  res().beginFrame();
  // A third shape would make 120,000 bytes. Shape 2 was last drawn in the second frame and shape 1
  // in the third, so shape 2 is the one to go.
  ASSERT_NE(res().shape(spec(3)), nullptr);
  EXPECT_EQ(res().spriteTextureCount(), 2u);
  EXPECT_LE(res().textureBytes(), 100000u);
  // The peak stays at two shapes because room is made before the new one is counted.
  EXPECT_EQ(res().peakTextureBytes(), 80000u) << "never above the budget";
  // Shape 2 went: asking for it makes a new one and frees shape 1 (older than 3).
  res().beginFrame();
  ASSERT_NE(res().shape(spec(2)), nullptr);
  res().beginFrame();
  res().shape(spec(3));
  EXPECT_EQ(res().spriteTextureCount(), 2u);
  // What was drawn this frame stays even above the budget.
  res().setTextureBudget(1);
  EXPECT_EQ(res().spriteTextureCount(), 1u) << "shape 3, drawn this frame";
  res().beginFrame();
  // In this new frame nothing has been drawn, so shape 3 has lost its protection.
  res().setTextureBudget(1);
  EXPECT_EQ(res().spriteTextureCount(), 0u);
  EXPECT_EQ(res().textureBytes(), 0u);
}

// Holds of pictures kept elsewhere share the budget: a hold frees cached
// pictures not drawn this frame, and going (even after the cache) gives back.
TEST_F(ResourcesTest, AHoldMakesRoomInTheBudgetAndIsGivenBackWhenItGoes) {
  res().setTextureBudget(100000);
  engine::ShapeSpec spec;
  spec.width_px = 100;
  spec.height_px = 100;
  spec.top = {9, 0, 0, 255};
  res().beginFrame();
  ASSERT_NE(res().shape(spec), nullptr);
  EXPECT_EQ(res().textureBytes(), 40000u);
  {
    engine::BudgetHold same_frame = res().hold(80000);
    EXPECT_EQ(res().spriteTextureCount(), 1u) << "drawn this frame: it stays";
  }
  EXPECT_EQ(res().textureBytes(), 40000u);
  res().beginFrame();
  engine::BudgetHold hold = res().hold(80000);
  EXPECT_EQ(res().spriteTextureCount(), 0u) << "freed to make room";
  EXPECT_EQ(res().textureBytes(), 80000u);
  engine::BudgetHold moved = std::move(hold);
  EXPECT_EQ(res().textureBytes(), 80000u) << "a moved hold counts once";
  moved = engine::BudgetHold();
  EXPECT_EQ(res().textureBytes(), 0u);
  // A hold that outlives its cache gives back to nothing, safely.
  auto alone = std::make_unique<engine::Resources>(dir_.string());
  engine::BudgetHold late = alone->hold(1000);
  alone.reset();
}

// Sizes a picture passed through while it grew (a dialog opening) are freed
// once it has been drawn at another size for a while; two sizes drawn side by
// side both stay.
TEST_F(ResourcesTest, SizesAPictureLeftBehindAreFreedAndSizesInUseStay) {
  struct Case {
    const char* name;
    bool small_drawn_too;
    std::size_t textures_left;
  };
  for (const Case& c : {Case{"grown", false, 1u}, Case{"both in use", true, 2u}}) {
    SCOPED_TRACE(c.name);
    res().forget("art/wide.svg");
    res().beginFrame();
    ASSERT_NE(res().sprite("art/wide.svg", 40), nullptr);
    for (std::uint64_t i = 0; i < engine::Resources::kUnusedSizeFrames + 31; ++i) {
      res().beginFrame();
      ASSERT_NE(res().spriteExact("art/wide.svg", 300, 150), nullptr);
      if (c.small_drawn_too) {
        res().sprite("art/wide.svg", 40);
      }
    }
    EXPECT_EQ(res().spriteTextureCount(), c.textures_left);
  }
}

TEST_F(ResourcesTest, PrefetchedPicturesAreMadeOnAWorkerAndFoundReady) {
  res().prefetchExact("art/wide.svg", 400, 200);
  EXPECT_EQ(res().pendingPrefetches(), 0u) << "before the first frame: made when it is drawn";
  res().beginFrame();
  res().prefetchExact("art/wide.svg", 400, 200);
  res().prefetchExact("art/wide.svg", 400, 200);
  EXPECT_LE(res().pendingPrefetches(), 1u) << "one job per picture and size";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (res().pendingPrefetches() > 0 && std::chrono::steady_clock::now() < deadline) {
    // Stands in for the game's frames: each call collects what the worker has finished and makes
    // the textures.
    res().beginFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(res().pendingPrefetches(), 0u);
  EXPECT_EQ(res().spriteTextureCount(), 1u) << "the texture is made at the frame's start";
  const engine::Sprite* s = res().spriteExact("art/wide.svg", 400, 200);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width_px, 400);
  // Still one texture, so the request found the prefetched picture by its path and size.
  EXPECT_EQ(res().spriteTextureCount(), 1u) << "found, not made again";
  // Asked for while the worker still runs: not rasterised a second time on
  // the game thread; it arrives at a later frame's start.
  res().prefetchExact("art/wide.svg", 300, 150);
  EXPECT_EQ(res().spriteExact("art/wide.svg", 300, 150), nullptr);
  EXPECT_TRUE(res().coming("art/wide.svg", 300, 150));
  // Waits for the worker and collects its results, so no beginFrame is needed before the picture
  // is asked for again.
  ASSERT_TRUE(res().finishPrefetches(std::chrono::seconds(10)));
  const engine::Sprite* t = res().spriteExact("art/wide.svg", 300, 150);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width_px, 300);
  EXPECT_EQ(res().pendingPrefetches(), 0u);
  EXPECT_EQ(res().spriteTextureCount(), 2u);
  // Missing files and PNGs are not sent to a worker.
  res().prefetchExact("art/none.svg", 10, 10);
  EXPECT_EQ(res().pendingPrefetches(), 0u);
}

TEST_F(ResourcesTest, AFileOutsideTheAssetsLoadsByItsPathAndIsReadAfreshOnceForgotten) {
  load([](engine::Node&) {});
  frames(1);
  // A downloaded picture: outside the asset folder, written, broken, rewritten.
  const auto outside = dir_.parent_path() / ("quillo_outside_" + std::to_string(::getpid()));
  ASSERT_TRUE(app_->saveScreenshot(outside.string()));
  const std::string path = outside.string();
  ASSERT_NE(res().sprite(path, 64), nullptr);
  EXPECT_FLOAT_EQ(res().spriteAspect(path).value_or(0.f), 1080.f / 1920.f);

  // 40 bytes leave a PNG's signature and header whole but none of its picture data, so the size
  // alone could still be read.
  std::filesystem::resize_file(outside, 40);
  EXPECT_TRUE(res().spriteAspect(path).has_value()) << "kept until forgotten";
  res().forget(path);
  EXPECT_FALSE(res().spriteAspect(path).has_value()) << "a cut file does not load";

  // The file is good again, but the cache goes on giving its remembered failure until it is told
  // to forget the path.
  ASSERT_TRUE(app_->saveScreenshot(path));
  EXPECT_FALSE(res().spriteAspect(path).has_value()) << "the failure is kept too";
  res().forget(path);
  EXPECT_TRUE(res().spriteAspect(path).has_value());
  EXPECT_NE(res().sprite(path, 64), nullptr);
  std::filesystem::remove(outside);
}
