#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"

namespace engine {

// A thick polyline with round joins and round ends, such as the trail that
// follows a finger across letters. Points are canvas coordinates unless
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
};

}  // namespace engine
