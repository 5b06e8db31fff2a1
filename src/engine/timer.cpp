/*
 * Wraps a task in a small coroutine that waits in scaled seconds, then calls it unless it is
 * empty.
 */
#include "engine/timer.hpp"

namespace engine {
namespace {
Routine runAfter(double delay_sec, Timer::Task task) {
  co_await waitSeconds(delay_sec);
  if (task) {
    task();
  }
}
}  // namespace

Component::RoutineId Timer::Schedule(Component& owner, double delay_sec, Task task) {
  return owner.startRoutine(runAfter(delay_sec, std::move(task)));
}

}  // namespace engine
