#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/geometry.hpp"

namespace engine {

// What defines a drawn rounded rectangle (a disc or pill when the radius is
// half the shorter side) at one pixel size: its fill, optionally a vertical
// gradient, or only a ring. Shapes are rasterised once per look and copied.
struct ShapeSpec {
  int width_px = 0;
  int height_px = 0;
  float radius_px = 0.f;
  // Above 0: only a ring this thick.
  float ring_px = 0.f;
  Color top;
  // Bottom of a vertical gradient; alpha 0 draws a flat fill of top.
  Color bottom{0, 0, 0, 0};

  // Returns a cache key naming every field.
  std::string key() const;
};

// Pixels of a rasterised shape, row by row, as 0xAARRGGBB with straight
// alpha; edges are anti-aliased by their covered area.
struct ShapePixels {
  int width_px = 0;
  int height_px = 0;
  std::vector<std::uint32_t> argb;
  bool opaque = false;  // every pixel has full alpha
  // The SDL pixel format of the words when they are not 0xAARRGGBB (an SVG
  // raster keeps its own order, so that it blends exactly as before); 0: ARGB.
  std::uint32_t sdl_format = 0;
};

ShapePixels rasterShape(const ShapeSpec& spec);

// Lays src over dst with its top-left at (x, y) (src-over, straight alpha);
// what falls outside dst is cut off.
void drawOver(ShapePixels& dst, const ShapePixels& src, int x, int y);

}  // namespace engine
