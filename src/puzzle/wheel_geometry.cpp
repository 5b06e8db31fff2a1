/*
 * Maps a letter count to the wheel's radius, slot positions, tile size and font size, by finding
 * where the count lies between the two limits and blending between two fixed sizes.
 */
#include "puzzle/wheel_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillo {

float InverseLerp(float a, float b, float v) {
  if (a == b) {
    return 0.f;
  }
  return std::clamp((v - a) / (b - a), 0.f, 1.f);
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * std::clamp(t, 0.f, 1.f);
}

float WheelGeometry::Radius(int numLetters) {
  return Lerp(110.f, 120.f,
              InverseLerp(kMinNumLetter, kMaxNumLetter, static_cast<float>(numLetters)));
}

engine::Vec2 WheelGeometry::SlotPosition(int slot, int numLetters) {
  if (numLetters <= 0) {
    return {};
  }
  // Starts at 90 degrees, the top. With four letters, slot 1 is at 180 degrees, 112.5 units left
  // of the centre.
  const double degrees = 90.0 + slot * 360.0 / numLetters;
  const double rad = degrees * std::numbers::pi / 180.0;
  const double r = Radius(numLetters);
  return {static_cast<float>(std::cos(rad) * r), static_cast<float>(std::sin(rad) * r)};
}

std::vector<engine::Vec2> WheelGeometry::SlotPositions(int numLetters) {
  std::vector<engine::Vec2> out;
  for (int p = 0; p < numLetters; ++p) {
    out.push_back(SlotPosition(p, numLetters));
  }
  return out;
}

float WheelGeometry::TileSize(int numLetters) {
  // The limits are swapped so that more letters give smaller tiles: 5 letters give t = 0.5 and a
  // side of 60.
  const float t = InverseLerp(kMaxNumLetter, kMinNumLetter, static_cast<float>(numLetters));
  return Lerp(55.f, 65.f, t);
}

int WheelGeometry::TileFontSize(int numLetters) {
  const float t = InverseLerp(kMaxNumLetter, kMinNumLetter, static_cast<float>(numLetters));
  // Rounds up to a whole size: 4 letters give 50.5, so 51.
  return static_cast<int>(std::ceil(Lerp(43.f, 53.f, t)));
}

}  // namespace quillo
