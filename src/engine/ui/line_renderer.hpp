#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "engine/render/draw.hpp"

namespace engine {

// A thick polyline with round joins and round ends, such as the trail that
// follows a finger across letters. A see-through line is drawn in one piece,
// so its joins do not show darker where segments overlap. Points are canvas coordinates unless
// worldSpace is false, in which case they are in the node's own space.
class LineRenderer : public Component {
 public:
  LineRenderer() = default;
  explicit LineRenderer(float width_units, Color c = {}) : width(width_units), color(c) {}

  std::vector<Vec2> points;
  float width = 10.f;
  Color color;
  bool roundCaps = true;
  bool worldSpace = true;

  void setPoints(std::vector<Vec2> p) { points = std::move(p); }
  void addPoint(Vec2 p) { points.push_back(p); }
  void clear() { points.clear(); }

  void render(RenderContext& ctx, const DrawInfo& info) const override;

 private:
  // Draws a see-through line without darker overlaps; false when it cannot.
  static bool drawTranslucent(RenderContext& ctx, std::vector<draw::Vertex>& tris,
                              const std::vector<Vec2>& pts, float half, unsigned char alpha);
};

}  // namespace engine
