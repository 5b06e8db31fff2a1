#pragma once

#include <vector>

#include "engine/geometry.hpp"

struct SDL_Renderer;

namespace engine {

class Resources;

// What a component's render() gets for its node: the transform from the node's
// space to canvas space, the node's rect in its own space, and the alpha of the
// groups above it.
struct DrawInfo {
  Affine world;
  Rect rect;
  float alpha = 1.f;
};

// The drawing target of one frame. renderer is null when rendering is off
// (benchmarks, logic tests): components then draw nothing.
struct RenderContext {
  SDL_Renderer* renderer = nullptr;
  Resources* resources = nullptr;
  float scale = 1.f;        // canvas units to window pixels
  Vec2 offset{0.f, 0.f};    // letterbox offset in window pixels
  float alpha = 1.f;        // product of the CanvasGroups above the node being drawn
  std::vector<Rect> clips;  // canvas-space clip rects, innermost last

  Vec2 toPixels(Vec2 canvas) const {
    return {offset.x + canvas.x * scale, offset.y + canvas.y * scale};
  }
  Rect toPixels(const Rect& r) const {
    return {offset.x + r.x * scale, offset.y + r.y * scale, r.w * scale, r.h * scale};
  }
};

}  // namespace engine
