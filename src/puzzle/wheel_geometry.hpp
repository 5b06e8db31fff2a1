#pragma once

#include <vector>

#include "engine/geometry.hpp"

namespace quillo {

// The letter wheel's numbers, in the wheel's own units (the scene scales them
// to the canvas): the slot circle's radius and the tile and font sizes, all
// growing or shrinking with the letter count between 3 and 7 letters.
struct WheelGeometry {
  static constexpr int kMinNumLetter = 3;
  static constexpr int kMaxNumLetter = 7;

  // Returns the slot circle's radius: 110 for 3 letters or fewer, 120 for 7 or more.
  static float Radius(int numLetters);
  // Returns slot p's position relative to the wheel centre, y upwards: slot 0
  // at the top, the others counter-clockwise.
  static engine::Vec2 SlotPosition(int slot, int numLetters);
  static std::vector<engine::Vec2> SlotPositions(int numLetters);
  // Returns a letter tile's side: 65 for 3 letters or fewer, 55 for 7 or more.
  static float TileSize(int numLetters);
  // Returns a letter tile's font size: 53 for 3 letters or fewer, 43 for 7 or more.
  static int TileFontSize(int numLetters);
};

// Returns (v - a) / (b - a) clamped to [0, 1] (0 when a equals b).
float InverseLerp(float a, float b, float v);
float Lerp(float a, float b, float t);

}  // namespace quillo
