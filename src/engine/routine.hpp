#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::co
#else
// The web toolchain (clang 14's library) has coroutines under experimental only.
#include <experimental/coroutine>
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::co
#endif
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

struct Time;

// A resumable routine: a C++20 coroutine that a component starts with
// Component::startRoutine and that lives no longer than that component.
// It suspends on the awaitables below and the engine resumes it in the frame
// phase each one names:
//   co_await waitSeconds(s)      scaled time, after the update phase
//   co_await waitRealSeconds(s)  unscaled time, after the update phase
//   co_await nextFrame()         the next frame's update phase
//   co_await endOfFrame()        after this frame is rendered
//   co_await fixedUpdate()       the next fixed step
//   co_await waitUntil(pred)     the first update phase where pred() is true
//   co_await otherRoutine        runs it to completion first
class Routine {
 public:
  enum class Phase { Fixed, Update, EndOfFrame };
  enum class WaitKind {
    None,
    Seconds,
    RealSeconds,
    NextFrame,
    EndOfFrame,
    FixedUpdate,
    Until,
    Child
  };

  struct promise_type {
    WaitKind kind = WaitKind::None;
    double until_sec = 0.0;
    std::int64_t frame = 0;
    std::function<bool()> pred;
    std::unique_ptr<Routine> child;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  // Runs the routine up to its first suspension; returns true when it finished.
  bool begin();
  // Resumes it if what it waits for has come in this phase; returns true when finished.
  bool step(Phase phase, const Time& time);
  bool done() const { return !handle_ || handle_.done(); }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it as a child of the awaiting one.
  bool await_ready() const noexcept { return done(); }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

namespace detail {
const Time& routineClock();

struct WaitAwaiter {
  Routine::WaitKind kind;
  double amount = 0.0;
  std::function<bool()> pred;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter waitSeconds(double seconds) {
  return {Routine::WaitKind::Seconds, seconds, {}};
}
inline detail::WaitAwaiter waitRealSeconds(double seconds) {
  return {Routine::WaitKind::RealSeconds, seconds, {}};
}
inline detail::WaitAwaiter nextFrame() {
  return {Routine::WaitKind::NextFrame, 0.0, {}};
}
inline detail::WaitAwaiter endOfFrame() {
  return {Routine::WaitKind::EndOfFrame, 0.0, {}};
}
inline detail::WaitAwaiter fixedUpdate() {
  return {Routine::WaitKind::FixedUpdate, 0.0, {}};
}
inline detail::WaitAwaiter waitUntil(std::function<bool()> pred) {
  return {Routine::WaitKind::Until, 0.0, std::move(pred)};
}

}  // namespace engine
