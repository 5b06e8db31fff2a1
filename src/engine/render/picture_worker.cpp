#include "engine/render/picture_worker.hpp"

#include <algorithm>
#include <exception>

#include <spdlog/spdlog.h>

namespace engine {

PictureWorker::PictureWorker(int threads) : thread_count_(std::max(1, threads)) {}

PictureWorker::~PictureWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  work_.notify_all();
  for (auto& t : threads_) {
    t.join();
  }
}

#ifdef __EMSCRIPTEN__
// No threads on the web: queued jobs run on the game thread, one for each
// take(), and at once for whoever waits.
void PictureWorker::startLocked() {}

bool PictureWorker::runQueuedOnCaller(const std::string* key) {
  auto it = queue_.begin();
  if (key) {
    it = std::find_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.key == *key; });
  }
  if (it == queue_.end()) {
    return false;
  }
  Queued q = std::move(*it);
  queue_.erase(it);
  ShapePixels pixels;
  try {
    pixels = q.job();
  } catch (const std::exception& e) {
    spdlog::error("pictures: making {} failed: {}", q.key, e.what());
    pixels = ShapePixels{};
  }
  finished_.push_back(Done{std::move(q.key), std::move(pixels)});
  return true;
}
#else
void PictureWorker::startLocked() {
  if (!threads_.empty()) {
    return;
  }
  for (int i = 0; i < thread_count_; ++i) {
    threads_.emplace_back([this] { run(); });
  }
}
#endif

bool PictureWorker::submit(std::string key, Job job) {
  {
    std::lock_guard lock(mutex_);
    // The key is inserted last, so a job refused for the other reasons leaves no key behind.
    if (stopping_ || !job || !keys_.insert(key).second) {
      return false;
    }
    queue_.push_back(Queued{std::move(key), std::move(job)});
    startLocked();
  }
  work_.notify_one();
  return true;
}

bool PictureWorker::has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return keys_.count(key) > 0;
}

std::size_t PictureWorker::pending() const {
  std::lock_guard lock(mutex_);
  return keys_.size();
}

void PictureWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) {
      return;
    }
    Queued q = std::move(queue_.front());
    queue_.pop_front();
    // Raised under the same lock as the pop, so waitIdle() cannot see an empty queue and no
    // running job in between.
    ++running_;
    lock.unlock();
    ShapePixels pixels;
    try {
      pixels = q.job();
    } catch (const std::exception& e) {
      // Out of memory for one picture: it is drawn without, the game goes on.
      spdlog::error("pictures: making {} failed: {}", q.key, e.what());
      pixels = ShapePixels{};
    }
    q.job = nullptr;  // what the job holds is freed off the lock
    lock.lock();
    --running_;
    finished_.push_back(Done{std::move(q.key), std::move(pixels)});
    done_.notify_all();
  }
}

std::vector<PictureWorker::Done> PictureWorker::take(std::size_t max_bytes) {
  std::vector<Done> out;
  std::lock_guard lock(mutex_);
#ifdef __EMSCRIPTEN__
  runQueuedOnCaller(nullptr);
#endif
  std::size_t bytes = 0;
  while (!finished_.empty()) {
    const std::size_t next = finished_.front().pixels.argb.size() * 4;
    if (!out.empty() && bytes + next > max_bytes) {
      break;
    }
    bytes += next;
    keys_.erase(finished_.front().key);
    out.push_back(std::move(finished_.front()));
    finished_.pop_front();
  }
  return out;
}

std::optional<ShapePixels> PictureWorker::waitFor(const std::string& key,
                                                  std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  auto ready = [&] {
    return std::find_if(finished_.begin(), finished_.end(),
                        [&](const Done& d) { return d.key == key; });
  };
  if (!keys_.count(key)) {
    return std::nullopt;
  }
#ifdef __EMSCRIPTEN__
  runQueuedOnCaller(&key);
#endif
  if (!done_.wait_for(lock, limit, [&] { return ready() != finished_.end(); })) {
    return std::nullopt;
  }
  auto it = ready();
  ShapePixels pixels = std::move(it->pixels);
  finished_.erase(it);
  keys_.erase(key);
  return pixels;
}

bool PictureWorker::waitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
#ifdef __EMSCRIPTEN__
  while (runQueuedOnCaller(nullptr)) {
  }
#endif
  return done_.wait_for(lock, limit, [this] { return queue_.empty() && running_ == 0; });
}

}  // namespace engine
