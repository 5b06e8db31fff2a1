#include "wordstack/worker.hpp"

#include <utility>

namespace quillo::wordstack {

Worker::~Worker() {
  Join();
}

#ifdef __EMSCRIPTEN__
void Worker::StartWorker() {
  started_ = true;
}

void Worker::Step() {
  if (!started_ || Stopped()) {
    return;
  }
  if (!std::exchange(begun_, true)) {
    Begin();
  }
  if (!Stopping()) {
    DoWork();
  }
  if (Stopping()) {
    SetStopped();
  }
}

void Worker::Join() {
  Stop();
}
#else
void Worker::StartWorker() {
  if (thread_.joinable()) {
    return;
  }
  thread_ = std::thread([this] { run(); });
}

void Worker::Step() {}
#endif

void Worker::run() {
  Begin();
  while (!Stopping()) {
    DoWork();
  }
  SetStopped();
}

void Worker::Stop() {
  {
    std::lock_guard lock(stopLock_);
    stopping_ = true;
  }
  stop_source_.request_stop();
}

#ifndef __EMSCRIPTEN__
void Worker::Join() {
  Stop();
  if (!thread_.joinable()) {
    return;
  }
  if (thread_.get_id() == std::this_thread::get_id()) {
    // Dropped from its own OnStopped: the thread is on its way out.
    thread_.detach();
    return;
  }
  thread_.join();
}

void Worker::WaitUntilStopped() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
    thread_.join();
  }
}
#else
// Step() runs the job on the caller's thread; there is nothing to wait for.
void Worker::WaitUntilStopped() {}
#endif

void Worker::SetStopped() {
  {
    std::lock_guard lock(stopLock_);
    stopped_ = true;
  }
  // Called with the lock released, so the callback may call Stopped() or Stop() without a
  // deadlock.
  if (OnStopped) {
    OnStopped();
  }
}

bool Worker::Stopping() const {
  std::lock_guard lock(stopLock_);
  return stopping_;
}

bool Worker::Stopped() const {
  std::lock_guard lock(stopLock_);
  return stopped_;
}

float Worker::Progress() const {
  std::lock_guard lock(progressLock_);
  return progress_;
}

void Worker::SetProgress(float progress) {
  std::lock_guard lock(progressLock_);
  progress_ = progress;
}

}  // namespace quillo::wordstack
