#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/render/shape_raster.hpp"

namespace engine {

// Makes pictures' pixels on threads of its own, so that large pictures are
// not rasterised on the game thread while a scene is on screen. A job only
// fills a pixel buffer; whoever takes the result (the game thread) makes the
// texture, as textures belong to the renderer's thread.
class PictureWorker {
 public:
  using Job = std::function<ShapePixels()>;
  struct Done {
    std::string key;
    ShapePixels pixels;  // empty when the job failed
  };

  // The threads start with the first job.
  explicit PictureWorker(int threads = 2);
  PictureWorker(const PictureWorker&) = delete;
  PictureWorker& operator=(const PictureWorker&) = delete;
  // Drops queued jobs, lets the ones under way finish and joins.
  ~PictureWorker();

  // Queues a job; false when a job under this key is already queued, under
  // way or done and not yet taken.
  bool submit(std::string key, Job job);
  // True while a job under this key is queued, under way or not yet taken.
  bool has(const std::string& key) const;
  // Jobs queued, under way or not yet taken.
  std::size_t pending() const;

  // Hands over every finished picture (at most max_bytes of pixels, but
  // always at least one), oldest first.
  std::vector<Done> take(std::size_t max_bytes = static_cast<std::size_t>(-1));
  // Waits up to limit for one key's job, then hands it over; nothing when it
  // is not known or not done in time.
  std::optional<ShapePixels> waitFor(const std::string& key, std::chrono::milliseconds limit);
  // Waits up to limit until no job is queued or under way; true when none is.
  bool waitIdle(std::chrono::milliseconds limit);

 private:
  struct Queued {
    std::string key;
    Job job;
  };
  void run();
  void startLocked();
#ifdef __EMSCRIPTEN__
  // Runs the queued job under key (the oldest without one); false when none.
  bool runQueuedOnCaller(const std::string* key);
#endif

  const int thread_count_;
  mutable std::mutex mutex_;
  std::condition_variable work_;  // a job queued, or stopping
  std::condition_variable done_;  // a job finished
  std::deque<Queued> queue_;
  std::deque<Done> finished_;
  std::unordered_set<std::string> keys_;  // queued, running or finished
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace engine
