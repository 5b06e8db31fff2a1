#include "engine/ui/line_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/draw.hpp"
#include "engine/ui/canvas_group.hpp"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

void disc(std::vector<draw::Vertex>& out, Vec2 c, float radius, float pixel_radius, Color col) {
  // Enough segments that the rim looks round at its size on screen.
  int segments = std::clamp(static_cast<int>(pixel_radius * 0.8f), 8, 48);
  Vec2 prev{c.x + radius, c.y};
  for (int i = 1; i <= segments; ++i) {
    float a = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    Vec2 next{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
    out.push_back({c, {}, col});
    out.push_back({prev, {}, col});
    out.push_back({next, {}, col});
    prev = next;
  }
}

}  // namespace

void LineRenderer::render(RenderContext& ctx, const DrawInfo& info) const {
  if (!ctx.renderer || points.empty() || width <= 0.f) {
    return;
  }
  Color c = draw::withAlpha(color, CanvasGroup::drawAlpha(ctx, *this));
  if (c.a == 0) {
    return;
  }
  std::vector<Vec2> pts;
  pts.reserve(points.size());
  for (Vec2 p : points) {
    pts.push_back(worldSpace ? p : info.world.apply(p));
  }
  float half = width * 0.5f * (worldSpace ? 1.f : info.world.scaleX());
  float pixel_radius = half * ctx.scale;
  std::vector<draw::Vertex> tris;
  tris.reserve(pts.size() * 6 + pts.size() * 3 * 16);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    Vec2 a = pts[i], b = pts[i + 1];
    Vec2 d = b - a;
    float len = d.length();
    if (len <= 1e-4f) {
      continue;
    }
    Vec2 n{-d.y / len * half, d.x / len * half};
    Vec2 p0 = a + n, p1 = b + n, p2 = b - n, p3 = a - n;
    tris.insert(tris.end(),
                {{p0, {}, c}, {p1, {}, c}, {p2, {}, c}, {p0, {}, c}, {p2, {}, c}, {p3, {}, c}});
  }
  for (std::size_t i = 0; i < pts.size(); ++i) {
    bool end = i == 0 || i + 1 == pts.size();
    if (!end || roundCaps || pts.size() == 1) {
      disc(tris, pts[i], half, pixel_radius, c);
    }
  }
  draw::triangles(ctx, nullptr, tris);
}

}  // namespace engine
