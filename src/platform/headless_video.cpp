/*
 * Asks SDL for the running video driver, and reads SDL_VIDEODRIVER when video has not been started
 * yet.
 */
#include "platform/headless_video.hpp"

#include <string_view>

#include <SDL.h>

namespace platform {

bool headlessVideo() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) {
    const char* hint = SDL_getenv("SDL_VIDEODRIVER");
    driver = hint ? hint : "";
  }
  std::string_view d = driver;
  return d == "offscreen" || d == "dummy";
}

}  // namespace platform
