#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"

namespace quillo {

// A flat vector shape filling its node's rect: a rounded rectangle (a circle
// when the corners are half the side), optionally with a vertical gradient, a
// darker lip under it and a ring instead of a fill. It stands in for picture
// art in the puzzle scene, so the board and the wheel stay crisp at any size.
// Each look is rasterised once at the pixel size it is drawn at and copied
// from then on; while its size changes (a tween) it is drawn from a step of
// the size ladder instead, so an animation makes no picture per frame.
class Shape : public engine::Component {
 public:
  Shape() = default;
  explicit Shape(engine::Color fill, float corner = 0.f) : color(fill), cornerRadius(corner) {}

  engine::Color color;
  // Bottom colour of a vertical gradient; unset (alpha 0) draws a flat fill.
  engine::Color bottomColor{0, 0, 0, 0};
  // Corner radius as a fraction of the shorter side (0.5 = circle or pill).
  float cornerRadius = 0.f;
  // Draws only a ring of this thickness (node units) when above 0.
  float ringWidth = 0.f;
  // A copy of the shape this far below it (node units), in lipColor: a cheap bevel.
  float lipDepth = 0.f;
  engine::Color lipColor{0, 0, 0, 60};
  bool raycastEnabled = false;
  // A convex polygon instead of the rect, corners as fractions of the rect (0..1).
  std::vector<engine::Vec2> polygon;

  bool raycastTarget() const override { return raycastEnabled; }
  void render(engine::RenderContext& ctx, const engine::DrawInfo& info) const override;

  // Returns the outline of a rounded rect, clockwise from the top-left corner's arc.
  static std::vector<engine::Vec2> Outline(const engine::Rect& r, float radius, int arc_steps);

 private:
  void renderPolygon(engine::RenderContext& ctx, const engine::DrawInfo& info, float alpha) const;
  // Draws one layer (the face or its lip) offset by dy node units.
  void renderLayer(engine::RenderContext& ctx, const engine::DrawInfo& info, float dy,
                   engine::Color top, engine::Color bottom, float ring, bool resizing,
                   float alpha) const;

  // The pixel size of the last frame and how many frames it has held.
  mutable int last_w_px_ = 0;
  mutable int last_h_px_ = 0;
  mutable int steady_frames_ = 0;
};

}  // namespace quillo
