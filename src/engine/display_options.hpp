#pragma once

namespace engine {

// How the player wants things shown, set by the game from its settings: a
// factor on every text's font size (a text grows only as far as its rect
// still holds it) and a wish for less motion, which effects read before they
// shake or fly.
struct DisplayOptions {
  static inline float textScale = 1.f;
  static inline bool reducedMotion = false;
};

}  // namespace engine
