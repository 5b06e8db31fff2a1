#pragma once

#include <vector>

#include "engine/geometry.hpp"
#include "engine/render_context.hpp"

struct SDL_Texture;

namespace engine::draw {

// Drawing primitives shared by the UI widgets. Positions come in a node's own
// space together with its world transform, or in canvas units; everything is
// converted to window pixels here. All of them do nothing without a renderer.

// A corner of a triangle: canvas position, texture coordinate (0..1), colour.
struct Vertex {
  Vec2 position;
  Vec2 uv;
  Color color;
};

// A rect of whole window pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// True when the transform only moves and scales (no rotation, no mirror).
bool isAxisAligned(const Affine& world);
// Returns the window pixels a rect of the node's space covers: its corner and
// its size each rounded to whole pixels (pictures of whole-pixel sizes placed
// side by side stay seamless).
PixelRect pixelRect(RenderContext& ctx, const Affine& world, const Rect& r);
// Copies a whole texture into a pixel rect; unscaled when the sizes match.
void copy(RenderContext& ctx, SDL_Texture* tex, const PixelRect& dst, Color c);

// Multiplies a colour's alpha by a group alpha.
Color withAlpha(Color c, float alpha);

// Fills a rect of the node's space with a colour.
void fillRect(RenderContext& ctx, const Affine& world, const Rect& r, Color c);
// Draws the uv part of a texture (0..1 each way) into a rect of the node's space.
void texture(RenderContext& ctx, SDL_Texture* tex, const Rect& uv, const Affine& world,
             const Rect& r, Color c);
// Draws triangles (three vertices each, in canvas units); tex may be null.
void triangles(RenderContext& ctx, SDL_Texture* tex, const std::vector<Vertex>& vertices);

// Narrows drawing to a canvas rect (inside the current clip) until popClip.
void pushClip(RenderContext& ctx, const Rect& canvas_rect);
void popClip(RenderContext& ctx);

// Returns the canvas bounding box of a rect of the node's space.
Rect bounds(const Affine& world, const Rect& r);

}  // namespace engine::draw
