/*
 * Rasterises rounded shapes, rings and gradients into ARGB pixels and compares single pixels with
 * values worked out by hand. Pixels are stored row by row, and coverage and gradient are expected
 * as seen from pixel centres, which explains the slightly off end colours. Shape keys are checked
 * as well, since two looks that differ must not share one.
 */
#include "engine/render/shape_raster.hpp"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// Alpha is the top byte of each pixel. The coordinates are not checked, so they must lie inside a
// shape that has pixels.
std::uint32_t alphaAt(const engine::ShapePixels& p, int x, int y) {
  return p.argb[static_cast<std::size_t>(y * p.width_px + x)] >> 24;
}

// A fully clear bottom colour means no gradient: the disc test gets the plain top colour at its
// centre.
engine::ShapeSpec look(int w, int h, float radius, engine::Color top,
                       engine::Color bottom = {0, 0, 0, 0}, float ring = 0.f) {
  engine::ShapeSpec s;
  s.width_px = w;
  s.height_px = h;
  s.radius_px = radius;
  s.ring_px = ring;
  s.top = top;
  s.bottom = bottom;
  return s;
}

}  // namespace

TEST(ShapeRaster, DiscCornersAreClearEdgesSoftAndInsideFull) {
  const engine::ShapeSpec disc = look(100, 100, 50.f, {10, 20, 30, 255});
  const engine::ShapePixels p = engine::rasterShape(disc);
  ASSERT_EQ(p.argb.size(), 100u * 100u);
  EXPECT_EQ(alphaAt(p, 0, 0), 0u) << "outside the circle";
  EXPECT_EQ(alphaAt(p, 99, 99), 0u);
  EXPECT_EQ(alphaAt(p, 50, 50), 255u);
  EXPECT_EQ(alphaAt(p, 50, 1), 255u) << "just inside the top";
  EXPECT_EQ(p.argb[50 * 100 + 50] & 0xFFFFFFu, 0x0A141Eu) << "the fill colour";
  // Along the diagonal the edge passes through a pixel partly: anti-aliased.
  bool soft = false;
  // The edge crosses the diagonal at 50 - 50 / 1.414, about 14.6, so pixel 14 is covered only in
  // part.
  for (int i = 0; i < 50; ++i) {
    const auto a = alphaAt(p, i, i);
    soft = soft || (a > 0u && a < 255u);
  }
  EXPECT_TRUE(soft);
  EXPECT_FALSE(p.opaque);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      // Asserts rather than expects, so a lopsided shape stops at its first bad pixel instead of
      // reporting thousands.
      ASSERT_EQ(alphaAt(p, x, y), alphaAt(p, 99 - x, y)) << "mirror-symmetric at " << x << "," << y;
      ASSERT_EQ(alphaAt(p, x, y), alphaAt(p, x, 99 - y));
    }
  }
}

TEST(ShapeRaster, TableOfLooks) {
  struct Case {
    const char* what;
    engine::ShapeSpec spec;
    int x, y;
    std::uint32_t argb;
  };
  // Row 0 of the gradient is sampled at 0.5 / 100 of 200, giving 1, and row 99 at 99.5 / 100,
  // giving 199 or 0xC7. The ring spans radius 25 to 30, and the pixel at y 2 lies about 27.5 from
  // the centre.
  const Case cases[] = {
      {"square corner is full", look(40, 20, 0.f, {1, 2, 3, 255}), 0, 0, 0xFF010203u},
      {"gradient top row near the top colour", look(8, 100, 0.f, {0, 0, 0, 255}, {200, 0, 0, 255}),
       4, 0, 0xFF010000u},
      {"gradient bottom row near the bottom colour",
       look(8, 100, 0.f, {0, 0, 0, 255}, {200, 0, 0, 255}), 4, 99, 0xFFC70000u},
      {"ring centre is empty", look(60, 60, 30.f, {9, 9, 9, 255}, {0, 0, 0, 0}, 5.f), 30, 30, 0u},
      {"ring band is full", look(60, 60, 30.f, {9, 9, 9, 255}, {0, 0, 0, 0}, 5.f), 30, 2,
       0xFF090909u},
      {"translucent fill keeps its alpha", look(10, 10, 2.f, {255, 255, 255, 16}), 5, 5,
       0x10FFFFFFu},
  };
  for (const auto& c : cases) {
    const engine::ShapePixels p = engine::rasterShape(c.spec);
    EXPECT_EQ(p.argb[static_cast<std::size_t>(c.y * p.width_px + c.x)], c.argb) << c.what;
  }
  // Relies on the square opaque look staying first in the table.
  EXPECT_TRUE(engine::rasterShape(cases[0].spec).opaque) << "a plain opaque rect copies unblended";
}

TEST(ShapeRaster, KeysTellLooksApartAndEmptySizesGiveNoPixels) {
  const engine::ShapeSpec a = look(10, 10, 5.f, {1, 2, 3, 4});
  engine::ShapeSpec b = a;
  b.bottom = {1, 2, 3, 5};
  engine::ShapeSpec c = a;
  c.ring_px = 1.f;
  EXPECT_NE(a.key(), b.key());
  EXPECT_NE(a.key(), c.key());
  EXPECT_EQ(a.key(), engine::ShapeSpec(a).key());
  const engine::ShapeSpec empty = look(0, 10, 0.f, {1, 2, 3, 4});
  EXPECT_TRUE(engine::rasterShape(empty).argb.empty());
}
