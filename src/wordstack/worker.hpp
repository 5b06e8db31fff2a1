#pragma once

#include <functional>
#include <mutex>
#include <thread>

#include "engine/stop_token.hpp"

namespace quillo::wordstack {

// A job that runs on its own thread. StartWorker() starts the thread, which runs
// Begin(), then DoWork() until Stopping() is set, then marks the worker Stopped
// and raises OnStopped (on the worker's thread). Stop() asks the job to end; a
// long DoWork() should watch stopToken() and return early.
//
// The thread calls the derived class's DoWork(), so a derived class must call
// Join() in its own destructor: the thread then never outlives the members it
// uses. Owners should Join() before dropping a worker, too.
class Worker {
 public:
  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  virtual ~Worker();

  // Starts the thread; does nothing when it was already started.
  void StartWorker();
  // Asks the job to end; safe from any thread.
  void Stop();
  // Stops the job and waits for its thread to end.
  void Join();
  // Waits for the job to end by itself (no stop is asked for).
  void WaitUntilStopped();
  // Where there are no threads (the web), runs the job's next piece on the
  // caller's thread: Begin() the first time, then one DoWork(). Elsewhere it
  // does nothing; the thread runs the job.
  void Step();

  bool Stopping() const;
  bool Stopped() const;
  float Progress() const;

  // Raised on the worker's thread once Stopped() is set; assign it before StartWorker().
  std::function<void()> OnStopped;

 protected:
  virtual void Begin() {}
  virtual void DoWork() = 0;
  void SetProgress(float progress);
  // Becomes requested when Stop() is called.
  engine::StopToken stopToken() const { return stop_source_.get_token(); }

 private:
  void run();
  void SetStopped();

  mutable std::mutex stopLock_;
  mutable std::mutex progressLock_;
  bool stopping_ = false;
  bool stopped_ = false;
  float progress_ = 0.f;
  engine::StopSource stop_source_;
#ifdef __EMSCRIPTEN__
  bool started_ = false;
  bool begun_ = false;
#else
  std::thread thread_;
#endif
};

}  // namespace quillo::wordstack
