#pragma once

#include <cstdint>

namespace quillo::ads {

// Today's rewarded videos for hints and coins. The allowance comes back half a
// day after the window began, measured on the backend's trusted clock (the
// server time of the last sign-in), so neither moving the device's clock nor
// restarting the game refills it; without any server time it stays as it is.
struct VideoAllowance {
  static constexpr const char* kWindowStartKey = "VideoAllowanceWindowStart";
  static constexpr std::int64_t kWindowSec = 12 * 3600;

  static int Left();
  // Takes one video from the allowance (never below 0) and starts the window
  // when it is the first of it.
  static void Use();
  // Refills the allowance when the window has passed on the trusted clock;
  // true when it did.
  static bool RefreshIfDue();
};

}  // namespace quillo::ads
