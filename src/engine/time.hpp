#pragma once

#include <cstdint>

namespace engine {

// Frame times such as 1/60 do not add up exactly; a clip or tween of 0.2 s must
// still end on its twelfth frame at 60 fps, not the thirteenth.
inline constexpr double kFrameTimeSlack = 1e-9;

// The engine's clock. Game code reads time only from here (never from the OS),
// so pausing, the background and tests agree on what "now" is.
struct Time {
  double deltaTime = 0.0;          // scaled seconds since the previous frame
  double unscaledDeltaTime = 0.0;  // real seconds since the previous frame
  double time = 0.0;               // scaled seconds since start-up
  double unscaledTime = 0.0;       // real seconds since start-up
  double timeScale = 1.0;
  double fixedDeltaTime = 0.02;
  double fixedTime = 0.0;  // scaled time of the last fixed step
  std::int64_t frameCount = 0;

  // Advances the clock by one frame of the given real duration.
  void advance(double real_dt_sec) {
    unscaledDeltaTime = real_dt_sec;
    deltaTime = real_dt_sec * timeScale;
    unscaledTime += unscaledDeltaTime;
    time += deltaTime;
    ++frameCount;
  }
};

}  // namespace engine
