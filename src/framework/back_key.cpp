#include "framework/back_key.hpp"

#include <cstdint>

#include "engine/app.hpp"

namespace quillo {
namespace {
std::int64_t g_taken_frame = -1;
int g_holds = 0;

bool pressedAndFree() {
  engine::App* app = engine::App::instance();
  return app && app->input().backPressed() && g_taken_frame != app->time().frameCount;
}
}  // namespace

bool BackKey::pending() {
  return g_holds == 0 && pressedAndFree();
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

bool BackKey::held() {
  return g_holds > 0;
}

BackKey::Hold::Hold() {
  ++g_holds;
}

BackKey::Hold::~Hold() {
  --g_holds;
}

bool BackKey::Hold::take() {
  if (!pressedAndFree()) {
    return false;
  }
  g_taken_frame = engine::App::get().time().frameCount;
  return true;
}

}  // namespace quillo
