#include "puzzle/shape.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/render/draw.hpp"
#include "engine/render_context.hpp"
#include "engine/ui/canvas_group.hpp"

namespace quillo {
namespace {

engine::Color mix(engine::Color a, engine::Color b, float t) {
  auto m = [t](unsigned char x, unsigned char y) {
    const float from = x;
    const float to = y;
    return static_cast<unsigned char>(std::lround(from + (to - from) * t));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

}  // namespace

std::vector<engine::Vec2> Shape::Outline(const engine::Rect& r, float radius, int arc_steps) {
  std::vector<engine::Vec2> out;
  radius = std::clamp(radius, 0.f, std::min(r.w, r.h) * 0.5f);
  if (radius <= 0.f || arc_steps < 1) {
    return {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
  }
  // Corner centres in clockwise order on screen (y down), each with its start angle.
  const engine::Vec2 centres[4] = {{r.x + radius, r.y + radius},
                                   {r.x + r.w - radius, r.y + radius},
                                   {r.x + r.w - radius, r.y + r.h - radius},
                                   {r.x + radius, r.y + r.h - radius}};
  const float pi = std::numbers::pi_v<float>;
  for (int k = 0; k < 4; ++k) {
    const float start = pi + static_cast<float>(k) * pi * 0.5f;
    for (int s = 0; s <= arc_steps; ++s) {
      const float a = start + pi * 0.5f * static_cast<float>(s) / static_cast<float>(arc_steps);
      out.push_back({centres[k].x + std::cos(a) * radius, centres[k].y + std::sin(a) * radius});
    }
  }
  return out;
}

void Shape::render(engine::RenderContext& ctx, const engine::DrawInfo& info) const {
  if (!ctx.renderer) {
    return;
  }
  const float alpha = engine::CanvasGroup::drawAlpha(ctx, *this);
  const engine::Rect& r = info.rect;
  if (r.w <= 0.f || r.h <= 0.f || alpha <= 0.f) {
    return;
  }
  const float radius = cornerRadius * std::min(r.w, r.h);
  // More arc steps for shapes that are large on screen.
  const float px = radius * info.world.scaleY() * ctx.scale;
  const int steps = std::clamp(static_cast<int>(px / 3.f), 3, 24);
  const bool gradient = bottomColor.a > 0;

  auto fill = [&](const engine::Rect& box, engine::Color top, engine::Color bottom) {
    const std::vector<engine::Vec2> outline = Outline(box, radius, steps);
    const engine::Vec2 centre = box.center();
    auto colourAt = [&](engine::Vec2 p) {
      const float t = std::clamp((p.y - box.y) / box.h, 0.f, 1.f);
      return engine::draw::withAlpha(gradient ? mix(top, bottom, t) : top, alpha);
    };
    std::vector<engine::draw::Vertex> v;
    v.reserve(outline.size() * 3);
    for (std::size_t i = 0; i < outline.size(); ++i) {
      const engine::Vec2 a = outline[i];
      const engine::Vec2 b = outline[(i + 1) % outline.size()];
      v.push_back({info.world.apply(centre), {}, colourAt(centre)});
      v.push_back({info.world.apply(a), {}, colourAt(a)});
      v.push_back({info.world.apply(b), {}, colourAt(b)});
    }
    engine::draw::triangles(ctx, nullptr, v);
  };

  auto ring = [&](const engine::Rect& box, engine::Color c) {
    const std::vector<engine::Vec2> outer = Outline(box, radius, steps);
    const float w = std::min(ringWidth, std::min(box.w, box.h) * 0.5f);
    const engine::Rect inner_box{box.x + w, box.y + w, box.w - 2 * w, box.h - 2 * w};
    const std::vector<engine::Vec2> inner = Outline(inner_box, std::max(0.f, radius - w), steps);
    if (inner.size() != outer.size()) {
      return;
    }
    const engine::Color col = engine::draw::withAlpha(c, alpha);
    std::vector<engine::draw::Vertex> v;
    for (std::size_t i = 0; i < outer.size(); ++i) {
      const std::size_t j = (i + 1) % outer.size();
      const engine::Vec2 o0 = info.world.apply(outer[i]), o1 = info.world.apply(outer[j]);
      const engine::Vec2 i0 = info.world.apply(inner[i]), i1 = info.world.apply(inner[j]);
      v.push_back({o0, {}, col});
      v.push_back({o1, {}, col});
      v.push_back({i1, {}, col});
      v.push_back({o0, {}, col});
      v.push_back({i1, {}, col});
      v.push_back({i0, {}, col});
    }
    engine::draw::triangles(ctx, nullptr, v);
  };

  if (!polygon.empty()) {
    const engine::Color col = engine::draw::withAlpha(color, alpha);
    std::vector<engine::draw::Vertex> v;
    auto at = [&](engine::Vec2 f) { return info.world.apply({r.x + f.x * r.w, r.y + f.y * r.h}); };
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
      v.push_back({at(polygon[0]), {}, col});
      v.push_back({at(polygon[i]), {}, col});
      v.push_back({at(polygon[i + 1]), {}, col});
    }
    engine::draw::triangles(ctx, nullptr, v);
    return;
  }
  if (lipDepth > 0.f) {
    fill({r.x, r.y + lipDepth, r.w, r.h}, lipColor, lipColor);
  }
  if (ringWidth > 0.f) {
    ring(r, color);
  } else {
    fill(r, color, bottomColor);
  }
}

}  // namespace quillo
