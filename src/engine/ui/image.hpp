#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/geometry.hpp"

namespace engine {

struct Sprite;

// A coloured rect or a sprite filling the node's rect. The fill cuts the
// picture for progress bars and timers: horizontal or vertical from an edge,
// or radial around the centre (a clock hand sweeping fillAmount of a turn).
// Images are raycast targets unless raycastEnabled is false. A sprite that
// cannot be loaded draws as a plain rect of its colour.
class Image : public Component {
 public:
  enum class FillMethod { None, Horizontal, Vertical, Radial360 };
  // Horizontal: Left/Right; Vertical: Top/Bottom; radial: where the sweep starts.
  enum class FillOrigin { Left, Right, Top, Bottom };

  Image() = default;
  explicit Image(Color c) : color(c) {}
  explicit Image(std::string sprite_path, Color c = {})
      : color(c), sprite(std::move(sprite_path)) {}

  Color color;
  // Path relative to the asset folder; empty draws a plain rect.
  std::string sprite;
  bool preserveAspect = false;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1.f;  // 0..1
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;
  bool raycastEnabled = true;
  // Multiplied into the colour by controls (pressed, disabled) without touching color.
  Color tint;

  // Returns the colour actually drawn (colour times tint).
  Color drawColor() const;
  // Returns the part of the node's rect the picture covers (after preserveAspect).
  Rect pictureRect(const Rect& node_rect, float sprite_aspect) const;

  bool raycastTarget() const override;
  void render(RenderContext& ctx, const DrawInfo& info) const override;

 private:
  void drawRadial(RenderContext& ctx, const DrawInfo& info, const Rect& r, const Sprite* s,
                  Color c) const;

  // The pixel size of the last frame and how many frames it has held.
  mutable int last_w_px_ = 0;
  mutable int last_h_px_ = 0;
  mutable int steady_frames_ = 0;
};

}  // namespace engine
