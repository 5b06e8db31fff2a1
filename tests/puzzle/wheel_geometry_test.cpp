/*
 * Checks the letter wheel's radius, tile size, font size and slot positions for 2 to 9 letters.
 * The sizes are compared with a table, and the slots are measured back as a length and an angle.
 */
#include "puzzle/wheel_geometry.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace quillo {
namespace {

float angleOf(engine::Vec2 p) {
  // atan2 answers from -180 to 180, so a negative angle gets a full turn added: -150 becomes 210.
  float deg = std::atan2(p.y, p.x) * 180.f / std::numbers::pi_v<float>;
  return deg < 0.f ? deg + 360.f : deg;
}

TEST(WheelGeometry, SlotsForThreeToSevenLetters) {
  struct Case {
    int letters;
    float radius;
    float tile;
    int font;
  };
  // From 3 to 7 letters each further letter adds 2.5 to the radius and takes 2.5 off the tile;
  // outside that range the end values hold, so 9 letters get the sizes of 7.
  const Case cases[] = {
      {2, 110.f, 65.f, 53},   {3, 110.f, 65.f, 53}, {4, 112.5f, 62.5f, 51}, {5, 115.f, 60.f, 48},
      {6, 117.5f, 57.5f, 46}, {7, 120.f, 55.f, 43}, {9, 120.f, 55.f, 43},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(WheelGeometry::Radius(c.letters), c.radius) << c.letters << " letters";
    EXPECT_FLOAT_EQ(WheelGeometry::TileSize(c.letters), c.tile) << c.letters << " letters";
    EXPECT_EQ(WheelGeometry::TileFontSize(c.letters), c.font) << c.letters << " letters";
    const auto slots = WheelGeometry::SlotPositions(c.letters);
    ASSERT_EQ(slots.size(), static_cast<std::size_t>(c.letters));
    for (int p = 0; p < c.letters; ++p) {
      const engine::Vec2 s = slots[static_cast<std::size_t>(p)];
      EXPECT_NEAR(s.length(), c.radius, 1e-3f) << c.letters << " letters, slot " << p;
      // Slot 0 at the top (90 degrees), the others counter-clockwise.
      const float expected =
          std::fmod(90.f + 360.f * static_cast<float>(p) / static_cast<float>(c.letters), 360.f);
      // Wraps the difference around zero: slot 3 of 4 is expected at 0, and a measured 359.999
      // must count as 0.001 off, not as almost a full turn.
      const float diff = std::fmod(angleOf(s) - expected + 540.f, 360.f) - 180.f;
      EXPECT_NEAR(diff, 0.f, 1e-2f) << c.letters << " letters, slot " << p;
    }
    // Neighbouring tiles never touch.
    if (c.letters >= 2) {
      EXPECT_GT(engine::distance(slots[0], slots[1]), c.tile) << c.letters << " letters";
    }
  }
}

TEST(WheelGeometry, ThreeLettersStandAtNinetyTwoHundredTenAndThreeHundredThirty) {
  const auto slots = WheelGeometry::SlotPositions(3);
  EXPECT_NEAR(angleOf(slots[0]), 90.f, 1e-3f);
  EXPECT_NEAR(angleOf(slots[1]), 210.f, 1e-3f);
  EXPECT_NEAR(angleOf(slots[2]), 330.f, 1e-3f);
}

}  // namespace
}  // namespace quillo
