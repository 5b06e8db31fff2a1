#pragma once

namespace platform {

// True when the game runs without a screen (SDL's offscreen or dummy video
// driver): device services then only log what they would have opened.
bool headlessVideo();

}  // namespace platform
