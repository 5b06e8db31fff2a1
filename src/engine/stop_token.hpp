#pragma once

#include <version>

#if defined(__cpp_lib_jthread)
#include <stop_token>

namespace engine {
using StopToken = std::stop_token;
using StopSource = std::stop_source;
}  // namespace engine

#else
#include <atomic>
#include <memory>

namespace engine {

// The web toolchain's standard library has no <stop_token>; the part of it the
// game uses, over one shared flag.
class StopToken {
 public:
  StopToken() = default;
  bool stop_requested() const noexcept { return flag_ && flag_->load(std::memory_order_acquire); }
  bool stop_possible() const noexcept { return flag_ != nullptr; }

 private:
  friend class StopSource;
  explicit StopToken(std::shared_ptr<std::atomic<bool> > flag) : flag_(std::move(flag)) {}
  std::shared_ptr<std::atomic<bool> > flag_;
};

class StopSource {
 public:
  StopSource() : flag_(std::make_shared<std::atomic<bool> >(false)) {}
  bool request_stop() noexcept { return !flag_->exchange(true, std::memory_order_acq_rel); }
  bool stop_requested() const noexcept { return flag_->load(std::memory_order_acquire); }
  StopToken get_token() const noexcept { return StopToken(flag_); }

 private:
  std::shared_ptr<std::atomic<bool> > flag_;
};

}  // namespace engine
#endif
