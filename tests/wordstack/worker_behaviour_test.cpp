/*
 * Checks that work started through WorkerBehaviour or BoardCreator reports back at most once, on
 * the main thread, and is silenced when its handle, its owner or its scene goes away. The fixture
 * turns frames by hand, so callbacks arrive inside frame() while DoWork() runs elsewhere at its
 * own pace. EndlessWorker makes the mid-work cases certain: a test waits for its running flag,
 * removes whatever keeps the request alive, and then reads an outside counter that DoWork() raises
 * on its way out.
 */
#include "wordstack/worker_behaviour.hpp"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "wordstack/board_creator.hpp"

namespace {

using quillo::wordstack::BoardCreator;
using quillo::wordstack::BoardData;
using quillo::wordstack::Worker;
using quillo::wordstack::WorkerBehaviour;
using quillo::wordstack::WorkerHandle;

// An app without video with two scenes, run at a fixed 1/60 s frame step.
class WorkerBehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::AppConfig cfg;
    cfg.video = false;
    app_ = std::make_unique<engine::App>(cfg);
    app_->scenes().registerScene(0, "Lexora", [](engine::Scene&) {});
    app_->scenes().registerScene(1, "Other", [](engine::Scene&) {});
    // loadScene() only queues the switch; processPendingLoads() carries it out at once, so root()
    // has an active scene before the first frame.
    app_->scenes().loadScene(0);
    app_->scenes().processPendingLoads();
  }
  void TearDown() override { app_.reset(); }

  void frame() { app_->tick(1.0 / 60.0); }
  // Runs frames until the condition holds; the cap only guards against a hang.
  template <class Pred>
  bool runUntil(Pred done) {
    // 200000 rounds of at least 50 microseconds make ten seconds or more before giving up; the
    // sleep leaves processor time to the worker threads.
    for (int i = 0; i < 200000 && !done(); ++i) {
      frame();
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return done();
  }
  engine::Node& root() { return app_->scenes().activeScene()->root(); }
  int workerNodes() {
    int n = 0;
    for (const auto& ch : root().children()) {
      n += ch->name() == "worker" && !ch->isDestroyed() ? 1 : 0;
    }
    return n;
  }
  void leaveScene() {
    app_->scenes().loadScene(1);
    frame();  // the load happens at the end of the frame
  }

  std::unique_ptr<engine::App> app_;
};

// Works until it is stopped, so a test can leave the scene while it runs.
class EndlessWorker final : public Worker {
 public:
  explicit EndlessWorker(std::atomic<int>& stopped) : stopped_(stopped) {}
  // Joins here because DoWork() uses running and stopped_, which are gone by the time the base
  // destructor runs.
  ~EndlessWorker() override { Join(); }
  std::atomic<bool> running{false};

 protected:
  void DoWork() override {
    running = true;
    while (!stopToken().stop_requested()) {
      std::this_thread::yield();
    }
    // Raised after the loop, so a count of 1 proves that DoWork() came to its end, not merely that
    // a stop was asked for.
    stopped_.fetch_add(1);
  }

 private:
  std::atomic<int>& stopped_;
};

const std::vector<std::string> kWords = {"دل", "سر", "درس", "سرد", "مادر"};

TEST_F(WorkerBehaviourTest, DeliversTheSeededBoardOnTheMainThreadAndRemovesItsNode) {
  // The outer optional tells whether the callback ran, the inner one whether it brought a board.
  std::optional<std::optional<BoardData>> got;
  std::thread::id delivered_on;
  WorkerHandle handle =
      BoardCreator::CreateBoardAsync(kWords, 7, 5, 99, [&](std::optional<BoardData> board) {
        got = std::move(board);
        delivered_on = std::this_thread::get_id();
      });
  EXPECT_EQ(workerNodes(), 1);
  EXPECT_TRUE(handle.pending());
  ASSERT_TRUE(runUntil([&] { return got.has_value(); }));
  EXPECT_EQ(delivered_on, std::this_thread::get_id());
  ASSERT_TRUE(got->has_value());
  EXPECT_EQ(**got, *BoardCreator::Create(kWords, 7, 5, 99));
  EXPECT_FALSE(handle.pending());
  frame();
  EXPECT_EQ(workerNodes(), 0);
}

TEST_F(WorkerBehaviourTest, LeavingTheSceneMidWorkStopsWithoutACallback) {
  std::atomic<int> stopped{0};
  auto worker = std::make_unique<EndlessWorker>(stopped);
  // Ownership moves into StartWorker(), so this pointer is good only while the worker's node lives
  // and must not be read after leaveScene().
  EndlessWorker* raw = worker.get();
  bool called = false;
  WorkerHandle handle =
      WorkerBehaviour::StartWorker(std::move(worker), [&](Worker&) { called = true; });
  while (!raw->running) {
    std::this_thread::yield();
  }
  frame();
  leaveScene();
  EXPECT_EQ(stopped.load(), 1) << "the worker was stopped and joined with its node";
  EXPECT_FALSE(handle.pending());
  handle.cancel();  // harmless after the scene is gone
  for (int i = 0; i < 5; ++i) {
    frame();
  }
  EXPECT_FALSE(called);
}

TEST_F(WorkerBehaviourTest, DroppingTheHandleCancels) {
  std::atomic<int> stopped{0};
  bool called = false;
  {
    auto worker = std::make_unique<EndlessWorker>(stopped);
    EndlessWorker* raw = worker.get();
    WorkerHandle handle =
        WorkerBehaviour::StartWorker(std::move(worker), [&](Worker&) { called = true; });
    while (!raw->running) {
      std::this_thread::yield();
    }
    frame();
  }
  // Checked with no frame in between: the handle's destructor at the closing brace must itself
  // have stopped the work and waited for it.
  EXPECT_EQ(stopped.load(), 1);
  frame();
  EXPECT_EQ(workerNodes(), 0);
  EXPECT_FALSE(called);
}

// A component that keeps its request as a member, as the play controller does.
class Requester : public engine::Component {
 public:
  Requester(std::atomic<int>& stopped, int& deliveries)
      : stopped_(stopped), deliveries_(deliveries) {}
  void start() override {
    auto worker = std::make_unique<EndlessWorker>(stopped_);
    worker_ = worker.get();
    // Capturing this relies on request_ being a member: it is destroyed with the component, which
    // cancels the request before the callback could reach a freed object.
    request_ = WorkerBehaviour::StartWorker(std::move(worker), [this](Worker&) { ++deliveries_; });
  }
  EndlessWorker* worker_ = nullptr;

 private:
  std::atomic<int>& stopped_;
  int& deliveries_;
  WorkerHandle request_;
};

TEST_F(WorkerBehaviourTest, DestroyedOwnerIsNeverCalledBack) {
  std::atomic<int> stopped{0};
  int deliveries = 0;
  engine::Node& owner = root().addChild("controller");
  auto& requester = owner.addComponent<Requester>(stopped, deliveries);
  frame();  // start() starts the worker
  ASSERT_NE(requester.worker_, nullptr);
  while (!requester.worker_->running) {
    std::this_thread::yield();
  }
  EXPECT_EQ(workerNodes(), 1);
  owner.destroy();
  frame();  // the owner is freed at the end of this frame, its handle with it
  EXPECT_EQ(stopped.load(), 1);
  // requester refers to a freed component from here on, so only the test's own counters are read.
  for (int i = 0; i < 5; ++i) {
    frame();
  }
  EXPECT_EQ(deliveries, 0);
  EXPECT_EQ(workerNodes(), 0);
}

TEST_F(WorkerBehaviourTest, CallbackMayRequestTheNextBoard) {
  std::vector<BoardData> boards;
  // Declared apart from its first value so that the callback can assign to it; boards comes
  // earlier and so outlives any request still held.
  WorkerHandle handle;
  handle = BoardCreator::CreateBoardAsync(kWords, 7, 5, 1, [&](std::optional<BoardData> first) {
    boards.push_back(*first);
    // Replaces the handle that is delivering right now.
    handle = BoardCreator::CreateBoardAsync(
        kWords, 7, 5, 2, [&](std::optional<BoardData> second) { boards.push_back(*second); });
  });
  ASSERT_TRUE(runUntil([&] { return boards.size() == 2; }));
  EXPECT_EQ(boards[1], *BoardCreator::Create(kWords, 7, 5, 2));
}

TEST_F(WorkerBehaviourTest, FailedGenerationDeliversNoBoard) {
  // Sizes so far below zero that every attempt has an empty board.
  bool called = false;
  // Starts out holding a board, so the final check passes only if the callback really wrote an
  // empty optional.
  std::optional<BoardData> got = BoardData{};
  WorkerHandle handle =
      BoardCreator::CreateBoardAsync({"ab"}, -5000, -5000, 1, [&](std::optional<BoardData> board) {
        called = true;
        got = std::move(board);
      });
  ASSERT_TRUE(runUntil([&] { return called; }));
  EXPECT_FALSE(got.has_value());
}

TEST_F(WorkerBehaviourTest, HundredBoardsThenLeavingMidGeneration) {
  // Sized up front and declared before handles: callbacks write by index into slots that neither
  // move nor die before the requests do.
  std::vector<std::optional<BoardData>> got(100);
  std::vector<int> calls(100, 0);
  std::vector<WorkerHandle> handles;
  const std::vector<std::string> words = {"من",   "تو",   "او",   "ما",    "شما",
                                          "آنها", "کتاب", "دفتر", "مدرسه", "دانشگاه"};
  // One job that is surely still working when the scene goes.
  std::atomic<int> endless_stopped{0};
  auto endless = std::make_unique<EndlessWorker>(endless_stopped);
  EndlessWorker* endless_raw = endless.get();
  bool endless_called = false;
  WorkerHandle endless_handle =
      WorkerBehaviour::StartWorker(std::move(endless), [&](Worker&) { endless_called = true; });
  while (!endless_raw->running) {
    std::this_thread::yield();
  }
  for (int i = 0; i < 100; ++i) {
    // Each handle is kept because dropping it would cancel its request. i is captured by value
    // since the loop goes on; board i has seed i + 1.
    handles.push_back(BoardCreator::CreateBoardAsync(
        words, 10, 7, static_cast<std::uint64_t>(i + 1), [&, i](std::optional<BoardData> board) {
          ++calls[static_cast<std::size_t>(i)];
          got[static_cast<std::size_t>(i)] = std::move(board);
        }));
  }
  // Deliver what is done by now, then leave while the rest may still be working.
  frame();
  const auto delivered_before = std::count(calls.begin(), calls.end(), 1);
  leaveScene();
  EXPECT_EQ(endless_stopped.load(), 1);
  EXPECT_FALSE(endless_called);
  // Counted again because the frame inside leaveScene() may still deliver boards before the scene
  // is replaced at its end.
  const auto delivered = std::count(calls.begin(), calls.end(), 1);
  RecordProperty("pending_when_leaving", static_cast<int>(100 - delivered_before));
  for (int i = 0; i < 10; ++i) {
    frame();
  }
  EXPECT_EQ(std::count(calls.begin(), calls.end(), 1), delivered) << "no delivery after leaving";
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](int c) { return c > 1; }), 0);
  for (int i = 0; i < 100; ++i) {
    // How many boards arrive depends on the machine, so only those delivered are compared; board
    // 4, for example, against seed 5.
    if (calls[static_cast<std::size_t>(i)] == 1) {
      EXPECT_EQ(*got[static_cast<std::size_t>(i)],
                *BoardCreator::Create(words, 10, 7, static_cast<std::uint64_t>(i + 1)));
    }
  }
}

}  // namespace
