#include "wordstack/random.hpp"

#include <chrono>

namespace quillo::wordstack {

Random Random::timeSeeded() {
  // clock-ok: entropy for a seed, not game time.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return Random(static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

}  // namespace quillo::wordstack
