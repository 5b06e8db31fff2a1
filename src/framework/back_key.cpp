/*
 * Marks a back press as used by storing the number of the frame it was taken in. The mark lapses
 * by itself once frameCount moves on, so nothing has to clear it between frames.
 */
#include "framework/back_key.hpp"

#include <cstdint>

#include "engine/app.hpp"

namespace quillo {
namespace {
std::int64_t g_taken_frame = -1;
}

bool BackKey::pending() {
  engine::App* app = engine::App::instance();
  return app && app->input().backPressed() && g_taken_frame != app->time().frameCount;
}

bool BackKey::take() {
  if (!pending()) {
    return false;
  }
  g_taken_frame = engine::App::get().time().frameCount;
  return true;
}

bool BackKey::takenThisFrame() {
  engine::App* app = engine::App::instance();
  return app && g_taken_frame == app->time().frameCount;
}

void BackKey::reset() {
  g_taken_frame = -1;
}

}  // namespace quillo
