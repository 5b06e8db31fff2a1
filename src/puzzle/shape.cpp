/*
 * Draws a Shape by one of two routes. A polygon becomes a triangle fan, while a rounded rectangle
 * is a picture requested from the resources by its exact look and then copied or scaled into
 * place. The render call picks the route and tracks whether the pixel size is holding still, which
 * decides how renderLayer sizes that picture.
 */
#include "puzzle/shape.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/render/draw.hpp"
#include "engine/render/resources.hpp"
#include "engine/render_context.hpp"
#include "engine/ui/canvas_group.hpp"

namespace quillo {

// Walks the four corner arcs in turn and leaves the straight edges implied between them. Each arc
// has arc_steps + 1 points, so 4 steps give 20. The radius is cut to half the shorter side, and
// with no radius or no steps the result is the four plain corners. Width and height must not be
// negative.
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
    // The first arc starts at pi, the leftmost point of its circle, and turns towards the top.
    // Because y points down, growing angles run clockwise on screen.
    const float start = pi + static_cast<float>(k) * pi * 0.5f;
    for (int s = 0; s <= arc_steps; ++s) {
      const float a = start + pi * 0.5f * static_cast<float>(s) / static_cast<float>(arc_steps);
      out.push_back({centres[k].x + std::cos(a) * radius, centres[k].y + std::sin(a) * radius});
    }
  }
  return out;
}

void Shape::renderPolygon(engine::RenderContext& ctx, const engine::DrawInfo& info,
                          float alpha) const {
  const engine::Rect& r = info.rect;
  const engine::Color col = engine::draw::withAlpha(color, alpha);
  std::vector<engine::draw::Vertex> v;
  auto at = [&](engine::Vec2 f) { return info.world.apply({r.x + f.x * r.w, r.y + f.y * r.h}); };
  // Each triangle shares corner 0, so n corners give n - 2 triangles and fewer than three draw
  // nothing. The fan covers the outline correctly only when it is convex.
  for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
    v.push_back({at(polygon[0]), {}, col});
    v.push_back({at(polygon[i]), {}, col});
    v.push_back({at(polygon[i + 1]), {}, col});
  }
  engine::draw::triangles(ctx, nullptr, v);
}

void Shape::renderLayer(engine::RenderContext& ctx, const engine::DrawInfo& info, float dy,
                        engine::Color top, engine::Color bottom, float ring, bool resizing,
                        float alpha) const {
  const engine::Rect& r = info.rect;
  const engine::Rect box{r.x, r.y + dy, r.w, r.h};
  const float sx = info.world.scaleX() * ctx.scale;
  const float sy = info.world.scaleY() * ctx.scale;
  const float corner = cornerRadius * std::min(r.w, r.h);
  // The fade goes into the tint and not into the spec, so a fading shape keeps using the same
  // picture.
  const engine::Color tint = engine::draw::withAlpha({255, 255, 255, 255}, alpha);
  engine::ShapeSpec spec;
  spec.top = top;
  spec.bottom = bottom;
  const bool aligned = engine::draw::isAxisAligned(info.world);
  if (aligned && !resizing) {
    // Still and upright: made at exactly its pixels and copied unscaled.
    const engine::draw::PixelRect px = engine::draw::pixelRect(ctx, info.world, box);
    spec.width_px = px.w;
    spec.height_px = px.h;
    spec.radius_px = corner * sy;
    spec.ring_px = ring * sy;
    if (const engine::Sprite* s = ctx.resources->shape(spec)) {
      engine::draw::copy(ctx, s->texture, px, tint);
    }
    return;
  }
  // Turned or resizing: a picture of a fixed size for the node's own shape,
  // scaled as it is drawn.
  const float base = std::max(r.w, r.h);
  // The longer side sets the picture's scale. A turned 58 x 11 bar drawn at twice its size gets
  // side 116 and k = 2, so the picture is 116 x 22 pixels. While resizing, the side moves to a
  // ladder step, so nearby sizes can share a picture.
  const int side =
      resizing ? engine::Resources::ladderSize(static_cast<int>(std::ceil(base * std::max(sx, sy))))
               : static_cast<int>(std::ceil(base * std::max(sx, sy)));
  const float k = static_cast<float>(side) / base;
  // A very thin side could round to 0 pixels, so each side is kept at 1 or more.
  spec.width_px = std::max(1, static_cast<int>(std::lround(r.w * k)));
  spec.height_px = std::max(1, static_cast<int>(std::lround(r.h * k)));
  spec.radius_px = corner * k;
  spec.ring_px = ring * k;
  if (const engine::Sprite* s = ctx.resources->shape(spec)) {
    engine::draw::texture(ctx, s->texture, {0.f, 0.f, 1.f, 1.f}, info.world, box, tint);
  }
}

void Shape::render(engine::RenderContext& ctx, const engine::DrawInfo& info) const {
  if (!ctx.renderer || !ctx.resources) {
    return;
  }
  const float alpha = engine::CanvasGroup::drawAlpha(ctx, *this);
  const engine::Rect& r = info.rect;
  if (r.w <= 0.f || r.h <= 0.f || alpha <= 0.f) {
    return;
  }
  if (!polygon.empty()) {
    renderPolygon(ctx, info, alpha);
    return;
  }
  const engine::draw::PixelRect px = engine::draw::pixelRect(ctx, info.world, r);
  // The first frame counts as steady at once, so a still shape is sharp from the start. After a
  // change the counter runs 0, 1, 2 over frames of equal size, so the exact picture returns on the
  // third frame at the new size.
  if (px.w != last_w_px_ || px.h != last_h_px_) {
    steady_frames_ = last_w_px_ == 0 ? 2 : 0;
    last_w_px_ = px.w;
    last_h_px_ = px.h;
  } else if (steady_frames_ < 2) {
    ++steady_frames_;
  }
  const bool resizing = steady_frames_ < 2;
  // The lip goes first, so the face covers it except for the strip of lipDepth units that shows
  // below.
  if (lipDepth > 0.f) {
    renderLayer(ctx, info, lipDepth, lipColor, {0, 0, 0, 0}, 0.f, resizing, alpha);
  }
  if (ringWidth > 0.f) {
    // A ring thicker than half the shorter side would pass the centre, so it is capped there.
    // Rings use color alone and ignore bottomColor.
    const float w = std::min(ringWidth, std::min(r.w, r.h) * 0.5f);
    renderLayer(ctx, info, 0.f, color, {0, 0, 0, 0}, w, resizing, alpha);
  } else {
    renderLayer(ctx, info, 0.f, color, bottomColor, 0.f, resizing, alpha);
  }
}

}  // namespace quillo
