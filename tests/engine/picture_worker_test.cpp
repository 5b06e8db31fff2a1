/*
 * Checks pictures made on background threads, first on the worker alone and then through the
 * resource cache. Jobs are submitted under a key; finished pixels stay with the worker until the
 * game thread takes them or waits for their key, and until then the key cannot be queued again. On
 * the cache's side a large SVG goes to the worker, and its texture is made on the game thread at a
 * frame's start, so the tests have to run frames for a picture to arrive.
 */
#include "engine/render/picture_worker.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/render/resources.hpp"
#include "engine/ui/image.hpp"
#include "ui_fixture.hpp"

namespace {

using namespace std::chrono_literals;

// A picture whose every pixel names the job that made it.
engine::ShapePixels filled(int w, int h, std::uint32_t value) {
  engine::ShapePixels p;
  p.width_px = w;
  p.height_px = h;
  p.argb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), value);
  p.opaque = true;
  return p;
}

// Takes until every key arrived or ten seconds passed, as the game thread does
// once a frame.
std::map<std::string, engine::ShapePixels> takeAll(engine::PictureWorker& worker,
                                                   std::size_t expected) {
  std::map<std::string, engine::ShapePixels> got;
  // The deadline makes a lost picture fail the caller's size check instead of hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (got.size() < expected && std::chrono::steady_clock::now() < deadline) {
    for (auto& d : worker.take()) {
      // The insert fails on a key already present, which catches a picture handed over in two
      // different calls as well as twice in one.
      EXPECT_TRUE(got.emplace(d.key, std::move(d.pixels)).second) << "handed over twice: " << d.key;
    }
    std::this_thread::sleep_for(1ms);
  }
  return got;
}

}  // namespace

TEST(PictureWorker, HandsOverEveryPictureOnceWithItsOwnPixels) {
  engine::PictureWorker worker(3);
  constexpr int kJobs = 60;
  for (int i = 0; i < kJobs; ++i) {
    // i is captured by value because the job runs later on another thread. Width and colour both
    // depend on it: job 7 makes 23 x 8 pixels of 0xff000007, so mixed-up results would show.
    ASSERT_TRUE(worker.submit("p" + std::to_string(i), [i] {
      return filled(16 + i, 8, 0xff000000u | static_cast<std::uint32_t>(i));
    }));
  }
  // Nothing has been taken yet, so p7 is queued, running or finished but waiting; the answer is
  // the same in each case, whatever the threads' timing.
  EXPECT_FALSE(worker.submit("p7", [] { return filled(1, 1, 0); }))
      << "a key already on its way is not queued twice";
  auto got = takeAll(worker, kJobs);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kJobs));
  for (int i = 0; i < kJobs; ++i) {
    const auto& p = got.at("p" + std::to_string(i));
    ASSERT_EQ(p.width_px, 16 + i);
    ASSERT_EQ(p.argb.size(), static_cast<std::size_t>((16 + i) * 8));
    for (std::uint32_t px : p.argb) {
      ASSERT_EQ(px, 0xff000000u | static_cast<std::uint32_t>(i));
    }
  }
  EXPECT_EQ(worker.pending(), 0u);
  EXPECT_FALSE(worker.has("p7"));
  EXPECT_TRUE(worker.submit("p7", [] { return filled(1, 1, 0); })) << "taken keys can come again";
  EXPECT_TRUE(worker.waitIdle(10s));
}

TEST(PictureWorker, WaitForHandsOverOneKeyAndTakeKeepsToItsByteLimit) {
  // A single thread makes the order certain: a and b cannot start until slow has been released.
  engine::PictureWorker worker(1);
  std::atomic<bool> release{false};
  worker.submit("slow", [&release] {
    while (!release.load()) {
      std::this_thread::sleep_for(1ms);
    }
    return filled(4, 4, 1);
  });
  worker.submit("a", [] { return filled(100, 100, 2); });
  worker.submit("b", [] { return filled(100, 100, 3); });
  EXPECT_FALSE(worker.waitFor("slow", 20ms)) << "not done in time";
  EXPECT_TRUE(worker.has("slow")) << "a wait that timed out keeps the job";
  EXPECT_FALSE(worker.waitFor("unknown", 10s)) << "an unknown key answers at once";
  release = true;
  auto slow = worker.waitFor("slow", 10s);
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->argb.front(), 1u);
  // Both remaining pictures must be finished before take is called, or the byte limit would not be
  // what holds b back.
  ASSERT_TRUE(worker.waitIdle(10s));
  // 40,000 bytes each: a 50,000-byte limit hands over one a call, never none.
  auto first = worker.take(50000);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first.front().key, "a");
  auto none_fits = worker.take(10);
  ASSERT_EQ(none_fits.size(), 1u) << "at least one, however small the limit";
  EXPECT_EQ(none_fits.front().key, "b");
  // slow is not here either, since waitFor already handed it over.
  EXPECT_TRUE(worker.take().empty());
}

TEST(PictureWorker, AFailingJobGivesAnEmptyPictureAndTheWorkerGoesOn) {
  engine::PictureWorker worker(1);
  // An exception that left the thread's function would end the whole program. It has to become an
  // empty picture under the same key, so that whoever waits for it gets an answer.
  worker.submit("fails", []() -> engine::ShapePixels { throw std::bad_alloc(); });
  // With one thread, this job runs only if the thread survived the failure before it.
  worker.submit("fine", [] { return filled(2, 2, 5); });
  auto got = takeAll(worker, 2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got.at("fails").argb.empty());
  EXPECT_EQ(got.at("fine").argb.size(), 4u);
}

TEST(PictureWorker, GoingAwayWithJobsQueuedDropsThemAndWaitsForTheOneUnderWay) {
  // Declared outside the block because the jobs write to it until the worker has been destroyed.
  std::atomic<int> ran{0};
  {
    engine::PictureWorker worker(1);
    for (int i = 0; i < 50; ++i) {
      worker.submit("p" + std::to_string(i), [&ran] {
        std::this_thread::sleep_for(2ms);
        ++ran;
        return filled(8, 8, 0);
      });
    }
    // Long enough for a job or two. All fifty would need at least 100 ms, so most are still queued
    // when the block ends.
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_LT(ran.load(), 50) << "queued jobs are dropped, not all run";
  const int after = ran.load();
  // Several 2 ms jobs would fit into this wait, so a thread that was still running would raise the
  // count.
  std::this_thread::sleep_for(10ms);
  EXPECT_EQ(ran.load(), after) << "nothing runs once the worker is gone";
}

namespace {

// The game's side of the hand-over: a large SVG asked for at an exact size
// is made on the worker, and its texture on the game thread at a frame's
// start.
class ResourcesWorker : public enginetest::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The base set-up can end without an app; there is then nothing to point at an asset folder.
    if (!app_) {
      return;
    }
    // The process id keeps test processes that run side by side out of each other's folders.
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("quillo_resources_worker_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "art");
    // White circle on a blue ground: red 255 at the centre shows that the picture was drawn, and
    // blue 0xc0 near a corner that its ground was too.
    std::ofstream(dir_ / "art" / "big.svg")
        << "<svg xmlns='http://www.w3.org/2000/svg' width='900' height='600'>"
           "<rect width='900' height='600' fill='#2040c0'/>"
           "<circle cx='450' cy='300' r='200' fill='#ffffff'/></svg>";
    res().setAssetDir(dir_.string());
  }
  void TearDown() override {
    RenderTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  engine::Resources& res() { return app_->resources(); }
  // Runs frames until nothing is on the worker (ten seconds at most).
  void settle() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (res().pendingPrefetches() > 0 && std::chrono::steady_clock::now() < deadline) {
      // Finished pictures are collected at a frame's start, so the pending count would never fall
      // by sleeping alone.
      frames(1);
      std::this_thread::sleep_for(1ms);
    }
  }
  std::filesystem::path dir_;
};

}  // namespace

TEST_F(ResourcesWorker, ALargePictureIsMadeAheadAndSwappedInWhole) {
  frames(1);  // start-up's first frame waits for its pictures; this is play
  const int w = 900, h = 600;
  // Guards the test's premise: below this many pixels the picture would be made on the spot and
  // nothing would be queued.
  ASSERT_GE(w * h, engine::Resources::kAheadPixels);
  EXPECT_EQ(res().spriteExact("art/big.svg", w, h), nullptr) << "not made on the game thread";
  EXPECT_TRUE(res().coming("art/big.svg", w, h));
  EXPECT_EQ(res().spriteExact("art/big.svg", w, h), nullptr) << "still coming, not queued twice";
  EXPECT_EQ(res().pendingPrefetches(), 1u);
  settle();
  ASSERT_EQ(res().pendingPrefetches(), 0u);
  EXPECT_FALSE(res().coming("art/big.svg", w, h));
  const engine::Sprite* s = res().spriteExact("art/big.svg", w, h);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width_px, w);
  EXPECT_EQ(s->height_px, h);
  EXPECT_EQ(res().prefetchedCount(), 1u);
  // Small pictures are still made on the spot.
  EXPECT_NE(res().spriteExact("art/big.svg", 90, 60), nullptr);
}

TEST_F(ResourcesWorker, AnImageShowsAnotherSizeOrNothingUntilItsPictureArrives) {
  load([](engine::Node& root) {
    auto& n = enginetest::box(root, "Big", {0.f, 0.f, 900.f, 600.f});
    n.addComponent<engine::Image>("art/big.svg");
  });
  frames(1);  // the first frame of all waits (start-up)
  grab();
  EXPECT_EQ(pixel(450, 300).r, 255) << "start-up's first frame shows the picture whole";
  // In play a new size goes to the worker: the old size stands in, scaled.
  root().children().front()->rect.sizeDelta = {1000.f, 666.f};
  frames(4);
  grab();
  EXPECT_EQ(pixel(500, 333).r, 255) << "the other size stands in while the new one is made";
  // The worker may finish within those four frames, and the centre is white either way; this count
  // proves that at least one draw happened while the picture was still coming.
  EXPECT_GT(res().comingDraws(), 0u);
  settle();
  // One more frame draws the image with the texture that has just arrived.
  frames(1);
  grab();
  EXPECT_EQ(pixel(500, 333).r, 255);
  EXPECT_EQ(pixel(20, 20).b, 0xc0);
  EXPECT_GE(res().prefetchedCount(), 1u);
  // A picture never drawn before shows nothing until it comes: never a box
  // in the image's own colour.
  std::filesystem::copy_file(dir_ / "art" / "big.svg", dir_ / "art" / "other.svg");
  auto& other = enginetest::box(root(), "Other", {0.f, 700.f, 900.f, 600.f});
  other.addComponent<engine::Image>("art/other.svg");
  frames(1);
  grab();
  EXPECT_EQ(pixel(450, 1000).r, 0) << "nothing where the picture is coming";
  settle();
  frames(1);
  grab();
  EXPECT_EQ(pixel(450, 1000).r, 255) << "then the picture";
  EXPECT_EQ(pixel(20, 720).b, 0xc0);
}

TEST_F(ResourcesWorker, TheOldPathRastersOnTheSpot) {
  // Gets start-up's waiting frame out of the way, so that the picture below is immediate because
  // of the setting alone.
  frames(1);
  res().setRasterAhead(false);
  EXPECT_NE(res().spriteExact("art/big.svg", 900, 600), nullptr);
  EXPECT_EQ(res().pendingPrefetches(), 0u);
  EXPECT_EQ(res().prefetchedCount(), 0u);
}
