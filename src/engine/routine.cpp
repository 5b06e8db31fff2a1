/*
 * Drives coroutines through begin() and step(). begin() runs one to its first co_await, where an
 * awaiter writes the wait condition into the coroutine's promise. Each later step() tests that
 * condition for the current phase and resumes the body once it holds. An awaited routine is kept
 * in its parent's promise and stepped through the parent until it ends.
 */
#include "engine/routine.hpp"

#include <exception>

#include <spdlog/spdlog.h>

#include "engine/time.hpp"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  // A routine must never take the frame loop down with it: log and end it.
  try {
    // The coroutine calls this from inside a handler, so a bare throw raises the current exception
    // again and lets its type be told apart.
    throw;
  } catch (const std::exception& e) {
    spdlog::error("engine: routine ended by an exception: {}", e.what());
  } catch (...) {
    spdlog::error("engine: routine ended by an unknown exception");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) {
      handle_.destroy();
    }
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) {
    handle_.destroy();
  }
}

bool Routine::begin() {
  if (!handle_ || handle_.done()) {
    return true;
  }
  handle_.resume();
  return handle_.done();
}

namespace {
bool isReady(Routine::promise_type& p, Routine::Phase phase, const Time& t) {
  using K = Routine::WaitKind;
  using P = Routine::Phase;
  switch (p.kind) {
    case K::None:
      return true;
    case K::Seconds:
      return phase == P::Update && t.time >= p.until_sec;
    case K::RealSeconds:
      return phase == P::Update && t.unscaledTime >= p.until_sec;
    case K::NextFrame:
      // The frame of the co_await was stored, so a wait begun in frame 10 passes from frame 11 on.
      return phase == P::Update && t.frameCount > p.frame;
    case K::EndOfFrame:
      return phase == P::EndOfFrame;
    case K::FixedUpdate:
      return phase == P::Fixed;
    case K::Until:
      return phase == P::Update && (!p.pred || p.pred());
    case K::Child:
      return false;
  }
  return false;
}
}  // namespace

bool Routine::step(Phase phase, const Time& time) {
  if (!handle_ || handle_.done()) {
    return true;
  }
  auto& p = handle_.promise();
  if (p.kind == WaitKind::Child) {
    if (p.child && !p.child->step(phase, time)) {
      return false;
    }
    // The child's frame is freed before the parent goes on, in the same phase in which the child
    // ended.
    p.child.reset();
  } else if (!isReady(p, phase, time)) {
    return false;
  }
  // Cleared before resuming, because the body may reach another co_await that fills these fields
  // again.
  p.kind = WaitKind::None;
  p.pred = nullptr;
  handle_.resume();
  return handle_.done();
}

bool Routine::await_suspend(Handle parent) {
  if (begin()) {
    return false;  // the child finished at once: the parent goes on
  }
  auto& p = parent.promise();
  p.kind = WaitKind::Child;
  // The parent's promise now owns the child, so destroying the parent destroys the child too.
  p.child = std::make_unique<Routine>(std::move(*this));
  return true;
}

namespace detail {
void WaitAwaiter::await_suspend(Routine::Handle h) const {
  const Time& t = routineClock();
  auto& p = h.promise();
  p.kind = kind;
  switch (kind) {
    case Routine::WaitKind::Seconds:
      p.until_sec = t.time + amount;
      break;
    case Routine::WaitKind::RealSeconds:
      p.until_sec = t.unscaledTime + amount;
      break;
    case Routine::WaitKind::NextFrame:
      p.frame = t.frameCount;
      break;
    case Routine::WaitKind::Until:
      p.pred = pred;
      break;
    default:
      break;
  }
}
}  // namespace detail

}  // namespace engine
