/*
 * Turns a list of points into triangles and draws them as one thick line. render brings the points
 * into canvas space, builds a quad for each segment long enough to have a direction, adds discs at
 * joins and ends, and sends the batch out in one call. For a colour that is not fully opaque,
 * drawTranslucent gets the same batch first, and render draws directly only when that returns
 * false.
 */
#include "engine/ui/line_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <SDL.h>

#include "engine/render/draw.hpp"
#include "engine/render/resources.hpp"
#include "engine/ui/canvas_group.hpp"

namespace engine {
namespace {

// Appends a fan of separate triangles around c. A radius of 20 pixels gives 16 segments; the clamp
// keeps tiny discs at 8 and huge ones at 48.
void disc(std::vector<draw::Vertex>& out, Vec2 c, float radius, float pixel_radius, Color col) {
  // Enough segments that the rim looks round at its size on screen.
  int segments = std::clamp(static_cast<int>(pixel_radius * 0.8f), 8, 48);
  Vec2 prev{c.x + radius, c.y};
  for (int i = 1; i <= segments; ++i) {
    float a =
        2.f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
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
  // Thickness follows only the horizontal scale of the node; world-space lines ignore the node's
  // scale.
  float half = width * 0.5f * (worldSpace ? 1.f : info.world.scaleX());
  float pixel_radius = half * ctx.scale;
  std::vector<draw::Vertex> tris;
  // Just an estimate of 16 triangles per disc; larger discs make the vector grow.
  tris.reserve(pts.size() * 6 + pts.size() * 3 * 16);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    Vec2 a = pts[i], b = pts[i + 1];
    Vec2 d = b - a;
    float len = d.length();
    // Coinciding points have no direction, and dividing by len would fail.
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
    // Inner joins get a disc even without round caps, to fill the wedge between two quads. A
    // single point becomes a dot.
    if (!end || roundCaps || pts.size() == 1) {
      disc(tris, pts[i], half, pixel_radius, c);
    }
  }
  // Overlaps cannot show in an opaque line, so it skips the scratch target.
  if (c.a == 255 || !drawTranslucent(ctx, tris, pts, half, c.a)) {
    draw::triangles(ctx, nullptr, tris);
  }
}

bool LineRenderer::drawTranslucent(RenderContext& ctx, std::vector<draw::Vertex>& tris,
                                   const std::vector<Vec2>& pts, float half, unsigned char alpha) {
  // Joins and segments overlap, so a see-through line is drawn opaque into a
  // scratch target first and then put on screen with its alpha once.
  if (!ctx.resources) {
    return false;
  }
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(ctx.renderer, &out_w, &out_h);
  float x0 = pts[0].x, y0 = pts[0].y, x1 = x0, y1 = y0;
  for (Vec2 p : pts) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  Vec2 a = ctx.toPixels(Vec2{x0 - half, y0 - half});
  Vec2 b = ctx.toPixels(Vec2{x1 + half, y1 + half});
  // One spare pixel on each side keeps the rim inside: 10.4 to 50.2 becomes 9 to 52. Clamping to
  // the output bounds the scratch size.
  int bx0 = std::max(0, static_cast<int>(std::floor(a.x)) - 1);
  int by0 = std::max(0, static_cast<int>(std::floor(a.y)) - 1);
  int bx1 = std::min(out_w, static_cast<int>(std::ceil(b.x)) + 1);
  int by1 = std::min(out_h, static_cast<int>(std::ceil(b.y)) + 1);
  if (bx1 <= bx0 || by1 <= by0) {
    return true;  // wholly off screen
  }
  int w = bx1 - bx0, h = by1 - by0;
  SDL_Texture* scratch = ctx.resources->scratchTarget(w, h);
  if (!scratch) {
    return false;
  }
  SDL_Texture* previous = SDL_GetRenderTarget(ctx.renderer);
  if (SDL_SetRenderTarget(ctx.renderer, scratch) != 0) {
    return false;
  }
  SDL_Rect area{0, 0, w, h};
  // Without blending, the fill overwrites old scratch pixels with transparent ones; blending a
  // zero alpha would leave them there.
  SDL_SetRenderDrawBlendMode(ctx.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(ctx.renderer, 0, 0, 0, 0);
  SDL_RenderFillRect(ctx.renderer, &area);
  SDL_SetRenderDrawBlendMode(ctx.renderer, SDL_BLENDMODE_BLEND);
  RenderContext local;
  local.renderer = ctx.renderer;
  local.scale = ctx.scale;
  // Shifts drawing so that output pixel (bx0, by0) lands on the scratch target's corner.
  local.offset = {ctx.offset.x - static_cast<float>(bx0), ctx.offset.y - static_cast<float>(by0)};
  // Changed only after the last return of false, so the caller's fallback still has the real
  // alpha.
  for (auto& v : tris) {
    v.color.a = 255;
  }
  draw::triangles(local, nullptr, tris);
  // The caller's target must be back before the copy, which reads from scratch.
  SDL_SetRenderTarget(ctx.renderer, previous);
  SDL_SetTextureColorMod(scratch, 255, 255, 255);
  SDL_SetTextureAlphaMod(scratch, alpha);
  SDL_Rect dst{bx0, by0, w, h};
  SDL_RenderCopy(ctx.renderer, scratch, &area, &dst);
  return true;
}

}  // namespace engine
