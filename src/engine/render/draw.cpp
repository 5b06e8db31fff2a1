/*
 * Turns rects, textures and triangles, given in a node's space or in canvas units, into SDL calls
 * in window pixels. Upright transforms take the cheap rect calls; rotated or mirrored ones are
 * split into two triangles and go through triangles(). A texture's blend mode doubles as its
 * opaque mark, so a draw that switches NONE to BLEND must switch it back afterwards. Clips are a
 * stack in the context, in canvas units, and each push or pop applies the top one to the renderer
 * again.
 */
#include "engine/render/draw.hpp"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace engine::draw {
namespace {

// Mirrored transforms must fail this test: the rect paths draw only the bounding box, which would
// lose the flip.
bool axisAligned(const Affine& m) {
  return std::abs(m.b) < 1e-6f && std::abs(m.c) < 1e-6f && m.a > 0.f && m.d > 0.f;
}

// Copies src of a texture with a colour and alpha mod; an opaque picture drawn
// see-through needs blending for this copy only.
void copyRect(RenderContext& ctx, SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst,
              Color c) {
  // Both mods stay on the texture after the copy, so they are set before each one rather than
  // restored.
  SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
  SDL_SetTextureAlphaMod(tex, c.a);
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(tex, &mode);
  bool fade = mode == SDL_BLENDMODE_NONE && c.a < 255;
  if (fade) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
  SDL_RenderCopy(ctx.renderer, tex, &src, &dst);
  if (fade) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  }
}

SDL_Color sdlColor(Color c) {
  return SDL_Color{c.r, c.g, c.b, c.a};
}

void applyClip(RenderContext& ctx) {
  if (ctx.clips.empty()) {
    SDL_RenderSetClipRect(ctx.renderer, nullptr);
    return;
  }
  // Edges are rounded outwards so that partly covered pixels stay visible: a clip from 10.4 to
  // 20.2 becomes 10 to 21, 11 pixels wide.
  Rect p = ctx.toPixels(ctx.clips.back());
  int x0 = static_cast<int>(std::floor(p.x));
  int y0 = static_cast<int>(std::floor(p.y));
  int x1 = static_cast<int>(std::ceil(p.x + p.w));
  int y1 = static_cast<int>(std::ceil(p.y + p.h));
  // An empty rect would mean "no clip" to SDL; keep one that hides everything.
  SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  if (r.w == 0 || r.h == 0) {
    r = SDL_Rect{-2, -2, 1, 1};
  }
  SDL_RenderSetClipRect(ctx.renderer, &r);
}

}  // namespace

bool isAxisAligned(const Affine& world) {
  return axisAligned(world);
}

PixelRect pixelRect(RenderContext& ctx, const Affine& world, const Rect& r) {
  // With width 10.3, x 3.4 gives corner 3 and size 10, and x 3.6 gives 4 and 10. Rounding both
  // edges instead would change the width from 11 to 10 on the way.
  Rect p = ctx.toPixels(bounds(world, r));
  // The size is rounded on its own, so that a picture moving by fractions of
  // a pixel keeps its size (and its cached texture).
  return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)),
          static_cast<int>(std::lround(p.w)), static_cast<int>(std::lround(p.h))};
}

void copy(RenderContext& ctx, SDL_Texture* tex, const PixelRect& dst, Color c) {
  if (!ctx.renderer || !tex || c.a == 0 || dst.w <= 0 || dst.h <= 0) {
    return;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
  copyRect(ctx, tex, SDL_Rect{0, 0, tw, th}, SDL_Rect{dst.x, dst.y, dst.w, dst.h}, c);
}

Color withAlpha(Color c, float alpha) {
  // The clamp keeps the product within 0 to 255, so the cast below cannot wrap: alpha 200 at 0.5
  // gives 100, and at 1.5 stays 200.
  float a = static_cast<float>(c.a) * std::clamp(alpha, 0.f, 1.f);
  c.a = static_cast<unsigned char>(std::lround(a));
  return c;
}

Rect bounds(const Affine& world, const Rect& r) {
  // All four corners are needed, as a rotation can make any of them the outermost one.
  Vec2 p[4] = {world.apply({r.x, r.y}), world.apply({r.x + r.w, r.y}),
               world.apply({r.x + r.w, r.y + r.h}), world.apply({r.x, r.y + r.h})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

void fillRect(RenderContext& ctx, const Affine& world, const Rect& r, Color c) {
  if (!ctx.renderer || c.a == 0 || r.w <= 0.f || r.h <= 0.f) {
    return;
  }
  if (axisAligned(world)) {
    Rect p = ctx.toPixels(bounds(world, r));
    SDL_FRect fr{p.x, p.y, p.w, p.h};
    SDL_SetRenderDrawColor(ctx.renderer, c.r, c.g, c.b, c.a);
    // Opaque fills need no blending, which the software renderer does per pixel.
    if (c.a == 255) {
      SDL_SetRenderDrawBlendMode(ctx.renderer, SDL_BLENDMODE_NONE);
      SDL_RenderFillRectF(ctx.renderer, &fr);
      // The see-through branch sets no mode of its own and relies on BLEND being current, hence
      // the return to it.
      SDL_SetRenderDrawBlendMode(ctx.renderer, SDL_BLENDMODE_BLEND);
    } else {
      SDL_RenderFillRectF(ctx.renderer, &fr);
    }
    return;
  }
  // A rotated fill is a textured quad without a texture: the vertex colours alone fill it and the
  // uv is not used.
  texture(ctx, nullptr, {0.f, 0.f, 1.f, 1.f}, world, r, c);
}

void texture(RenderContext& ctx, SDL_Texture* tex, const Rect& uv, const Affine& world,
             const Rect& r, Color c) {
  if (!ctx.renderer || c.a == 0 || r.w <= 0.f || r.h <= 0.f) {
    return;
  }
  if (tex && axisAligned(world)) {
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const PixelRect p = pixelRect(ctx, world, r);
    // The uv part is rounded to whole texels: 0.25 of a 130 texel width is 32.5 and starts at 33.
    // A part under half a texel wide becomes 0 and is not drawn.
    SDL_Rect src{static_cast<int>(std::lround(uv.x * static_cast<float>(tw))),
                 static_cast<int>(std::lround(uv.y * static_cast<float>(th))),
                 static_cast<int>(std::lround(uv.w * static_cast<float>(tw))),
                 static_cast<int>(std::lround(uv.h * static_cast<float>(th)))};
    if (src.w <= 0 || src.h <= 0 || p.w <= 0 || p.h <= 0) {
      return;
    }
    // Whole-pixel rects: a picture made at its drawn size is copied unscaled.
    copyRect(ctx, tex, src, SDL_Rect{p.x, p.y, p.w, p.h}, c);
    return;
  }
  Vec2 p0 = world.apply({r.x, r.y});
  Vec2 p1 = world.apply({r.x + r.w, r.y});
  Vec2 p2 = world.apply({r.x + r.w, r.y + r.h});
  Vec2 p3 = world.apply({r.x, r.y + r.h});
  Vec2 t0{uv.x, uv.y}, t1{uv.x + uv.w, uv.y}, t2{uv.x + uv.w, uv.y + uv.h}, t3{uv.x, uv.y + uv.h};
  // The two triangles share the diagonal from p0 to p2, so together they cover the quad once.
  triangles(ctx, tex,
            {{p0, t0, c}, {p1, t1, c}, {p2, t2, c}, {p0, t0, c}, {p2, t2, c}, {p3, t3, c}});
}

void triangles(RenderContext& ctx, SDL_Texture* tex, const std::vector<Vertex>& vertices) {
  if (!ctx.renderer || vertices.size() < 3) {
    return;
  }
  std::vector<SDL_Vertex> out;
  out.reserve(vertices.size());
  for (const auto& v : vertices) {
    Vec2 p = ctx.toPixels(v.position);
    out.push_back(SDL_Vertex{SDL_FPoint{p.x, p.y}, sdlColor(v.color), SDL_FPoint{v.uv.x, v.uv.y}});
  }
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  if (tex) {
    // Colour and alpha travel in the vertices here, so the mods left by copyRect() are set back to
    // neutral.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_GetTextureBlendMode(tex, &mode);
    if (mode == SDL_BLENDMODE_NONE) {
      // Rotated or faded copies of an opaque picture still need smooth edges.
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    }
  }
  // The count is cut to whole triangles: 7 vertices draw 6.
  SDL_RenderGeometry(ctx.renderer, tex, out.data(), static_cast<int>(out.size() / 3 * 3), nullptr,
                     0);
  if (tex && mode == SDL_BLENDMODE_NONE) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  }
}

void pushClip(RenderContext& ctx, const Rect& canvas_rect) {
  // Each entry is already cut down by those below it, so the top alone is the clip in force and a
  // pop needs no recalculation.
  Rect r = ctx.clips.empty() ? canvas_rect : ctx.clips.back().intersect(canvas_rect);
  ctx.clips.push_back(r);
  // The stack is kept up even without a renderer, so pushes and pops stay paired.
  if (ctx.renderer) {
    applyClip(ctx);
  }
}

void popClip(RenderContext& ctx) {
  if (!ctx.clips.empty()) {
    ctx.clips.pop_back();
  }
  if (ctx.renderer) {
    applyClip(ctx);
  }
}

}  // namespace engine::draw
