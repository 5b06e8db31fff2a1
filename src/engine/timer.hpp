#pragma once

#include <functional>

#include "engine/component.hpp"

namespace engine {

// Runs a task once, after a delay in scaled seconds, as a routine of the given
// component: it dies with that component.
struct Timer {
  using Task = std::function<void()>;
  static Component::RoutineId Schedule(Component& owner, double delay_sec, Task task);
};

}  // namespace engine
