/*
 * Runs a component's life cycle, its routines and its delayed calls. The do... methods wrap the
 * virtual callbacks with flags, so that awake, start and destroy happen once and enable and
 * disable alternate. destroy() only marks the component and asks for a sweep; doDestroy() does the
 * actual teardown. Callbacks may start, stop or cancel work on the same component, so the stepping
 * code is written to survive changes to its own lists.
 */
#include "engine/component.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/node.hpp"
#include "engine/time.hpp"
#include "engine/tree_walk.hpp"

namespace engine {

Component::~Component() = default;

void Component::setEnabled(bool on) {
  if (enabled_ == on) {
    return;
  }
  enabled_ = on;
  // Outside a live, active tree only the flag changes, and no callback runs.
  if (!node_ || !node_->isLive() || !node_->activeInHierarchy() || destroyed_) {
    return;
  }
  if (on) {
    // A component that was disabled until now may not have been awoken; awake must come before its
    // first onEnable.
    if (!awoken_) {
      doAwake();
    }
    doEnable();
  } else {
    doDisable();
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && awoken_ && !destroyed_ && node_ && !node_->isDestroyed() &&
         node_->activeInHierarchy() && node_->isLive();
}

void Component::destroy() {
  if (destroyed_) {
    return;
  }
  destroyed_ = true;
  detail::markSweepNeeded();
}

void Component::doAwake() {
  if (awoken_) {
    return;
  }
  awoken_ = true;
  awake();
}

void Component::doEnable() {
  if (enabled_called_ || destroyed_) {
    return;
  }
  // Set before the callback, so an onEnable that disables its own component still gets the
  // matching onDisable.
  enabled_called_ = true;
  onEnable();
}

// Runs even after destroy() was called, provided onEnable ran. doDestroy() does not call it, so a
// caller that wants onDisable must do so first.
void Component::doDisable() {
  if (!enabled_called_) {
    return;
  }
  enabled_called_ = false;
  onDisable();
}

void Component::doStart() {
  if (started_) {
    return;
  }
  started_ = true;
  start();
}

void Component::doDestroy() {
  if (destroy_done_) {
    return;
  }
  destroy_done_ = true;
  destroyed_ = true;
  // Routines die with their component: their frames are freed before onDestroy
  // returns control, so nothing resumes into a dead object.
  routines_.clear();
  invokes_.clear();
  // A component that never awoke gets no onDestroy.
  if (awoken_) {
    onDestroy();
  }
}

Component::RoutineId Component::startRoutine(Routine routine) {
  RoutineId id = next_routine_id_++;
  if (!routine.valid()) {
    return id;
  }
  // Runs the routine up to its first wait inside this call. It is not in the list yet, so its id
  // cannot be found or stopped during that stretch.
  if (routine.begin()) {
    return id;  // finished before its first wait
  }
  routines_.push_back({id, std::move(routine)});
  return id;
}

void Component::stopRoutine(RoutineId id) {
  for (auto& r : routines_) {
    if (r.id == id) {
      r.id = 0;  // freed by the next step, never resumed again
      r.routine = Routine();
    }
  }
}

void Component::stopAllRoutines() {
  for (auto& r : routines_) {
    r.id = 0;
    r.routine = Routine();
  }
}

bool Component::isRoutineRunning(RoutineId id) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [&](const RunningRoutine& r) { return r.id == id && !r.routine.done(); });
}

void Component::stepRoutines(Routine::Phase phase) {
  if (routines_.empty()) {
    return;
  }
  const Time& t = detail::routineClock();
  // A routine may start others while it runs (push_back), so walk by index
  // and only compact after the walk.
  for (size_t i = 0; i < routines_.size(); ++i) {
    if (routines_[i].id == 0 || destroyed_) {
      continue;
    }
    // Move the routine out while it runs: starting another routine may grow the vector.
    Routine r = std::move(routines_[i].routine);
    bool finished = r.step(phase, t);
    // The step may have destroyed the component and cleared the list, so the slot is checked
    // again. An id of 0 means the routine stopped itself while it was moved out; it is then
    // dropped instead of being put back.
    if (i < routines_.size()) {
      if (finished || routines_[i].id == 0) {
        routines_[i].id = 0;
      } else {
        routines_[i].routine = std::move(r);
      }
    }
  }
  std::erase_if(routines_, [](const RunningRoutine& r) { return r.id == 0; });
}

Component::InvokeId Component::invoke(std::function<void()> fn, double delay_sec, double repeat_sec,
                                      std::string name) {
  InvokeId id = next_invoke_id_++;
  // A negative delay counts as 0. At clock time 10, a delay of 2 with a repeat of 0.5 is due at
  // 12, then 12.5; a repeat of 0 or less runs once.
  invokes_.push_back({id, std::move(name), std::move(fn),
                      detail::routineClock().time + std::max(0.0, delay_sec), repeat_sec});
  return id;
}

void Component::cancelInvoke(InvokeId id) {
  std::erase_if(invokes_, [&](const PendingInvoke& p) { return p.id == id; });
}

void Component::cancelInvoke(std::string_view name) {
  std::erase_if(invokes_, [&](const PendingInvoke& p) { return p.name == name; });
}

void Component::cancelAllInvokes() {
  invokes_.clear();
}

bool Component::isInvoking(std::string_view name) const {
  return std::any_of(invokes_.begin(), invokes_.end(),
                     [&](const PendingInvoke& p) { return p.name == name; });
}

void Component::runDueInvokes() {
  if (invokes_.empty()) {
    return;
  }
  double now = detail::routineClock().time;
  // Collects ids first, because a call may add or cancel entries and invalidate iterators. Calls
  // added meanwhile wait for the next pass. Due calls run in the order they were registered, not
  // by due time.
  std::vector<InvokeId> due;
  for (const auto& p : invokes_) {
    if (p.due_sec <= now) {
      due.push_back(p.id);
    }
  }
  for (InvokeId id : due) {
    if (destroyed_) {
      return;
    }
    auto it = std::find_if(invokes_.begin(), invokes_.end(),
                           [&](const PendingInvoke& p) { return p.id == id; });
    if (it == invokes_.end()) {
      continue;  // cancelled by an earlier call of this frame
    }
    // Copied because the entry may be erased below or moved by a call that registers another.
    std::function<void()> fn = it->fn;
    if (it->repeat_sec > 0.0) {
      // Advances from the due time, not from now, so late frames cause no drift. An entry runs at
      // most once per pass: due at 12 with repeat 0.5 and now 13.2, it catches up over the
      // following passes.
      it->due_sec += it->repeat_sec;
    } else {
      invokes_.erase(it);
    }
    fn();
  }
}

}  // namespace engine
