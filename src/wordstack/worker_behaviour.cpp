#include "wordstack/worker_behaviour.hpp"

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"

namespace quillo::wordstack {

WorkerHandle& WorkerHandle::operator=(WorkerHandle&& other) noexcept {
  if (this != &other) {
    cancel();
    // The move empties the other handle, so its destructor cancels nothing.
    link_ = std::move(other.link_);
  }
  return *this;
}

void WorkerHandle::cancel() {
  if (link_ && link_->behaviour) {
    link_->behaviour->cancel();
  }
  link_.reset();
}

bool WorkerHandle::pending() const {
  return link_ && link_->behaviour;
}

WorkerBehaviour::WorkerBehaviour(std::unique_ptr<Worker> worker, FinishedCallback finished)
    : worker_(std::move(worker)),
      finished_(std::move(finished)),
      link_(std::make_shared<WorkerHandle::Link>()) {
  link_->behaviour = this;
}

WorkerBehaviour::~WorkerBehaviour() {
  release();
}

WorkerHandle WorkerBehaviour::StartWorker(std::unique_ptr<Worker> worker, FinishedCallback finished,
                                          engine::Node* parent) {
  if (!worker) {
    return {};
  }
  if (!parent) {
    engine::App* app = engine::App::instance();
    engine::Scene* scene = app ? app->scenes().activeScene() : nullptr;
    if (!scene) {
      spdlog::error("[WorkerBehaviour] No active scene to run a worker in");
      return {};
    }
    parent = &scene->root();
  }
  // The reference is taken before the pointer is moved away. The worker itself stays where it is
  // on the heap.
  Worker& started = *worker;
  engine::Node& node = parent->addChild("worker");
  auto& behaviour = node.addComponent<WorkerBehaviour>(std::move(worker), std::move(finished));
  started.StartWorker();
  return WorkerHandle(behaviour.link_);
}

void WorkerBehaviour::update() {
  if (!worker_) {
    return;
  }
  worker_->Step();  // the job itself, where there are no threads
  // The headless driver runs frames only when asked, and a scripted run must
  // be the same every time: the result is waited for, so it lands on the
  // first frame after the start however fast the thread was.
  engine::App* app = engine::App::instance();
  if (app && app->config().headless && !worker_->Stopped()) {
    worker_->WaitUntilStopped();
  }
  if (!worker_->Stopped()) {
    return;
  }
  // Take everything first: the callback may cancel the handle, start another
  // worker or leave the scene.
  std::unique_ptr<Worker> worker = std::move(worker_);
  FinishedCallback finished = std::move(finished_);
  finished_ = nullptr;
  link_->behaviour = nullptr;
  node().destroy();
  // The thread may still be returning from OnStopped.
  worker->Join();
  if (finished) {
    finished(*worker);
  }
}

void WorkerBehaviour::onDestroy() {
  release();
}

void WorkerBehaviour::cancel() {
  release();
  if (!node().isDestroyed()) {
    node().destroy();
  }
}

// Can run more than once, for example from cancel() and again from the destructor: with no worker
// left it only clears empty fields.
void WorkerBehaviour::release() {
  link_->behaviour = nullptr;
  finished_ = nullptr;
  if (worker_) {
    worker_->Join();
    worker_.reset();
  }
}

}  // namespace quillo::wordstack
