#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"

namespace quillo {

// The still back of the puzzle screen in one opaque picture: a vertical
// gradient with soft shapes laid over it (blobs of light, the board's panel).
// Made once at the screen's pixel size and copied without blending, instead of
// blending each translucent layer over the gradient every frame.
class Backdrop : public engine::Component {
 public:
  struct Layer {
    engine::Rect rect;  // in the node's space
    engine::Color color;
    float cornerRadius = 0.f;  // fraction of the shorter side
  };

  Backdrop(engine::Color top, engine::Color bottom) : top_(top), bottom_(bottom) {}

  void addLayer(const engine::Rect& rect, engine::Color color, float corner) {
    layers_.push_back({rect, color, corner});
  }
  const std::vector<Layer>& layers() const { return layers_; }

  void render(engine::RenderContext& ctx, const engine::DrawInfo& info) const override;

 private:
  engine::Color top_;
  engine::Color bottom_;
  std::vector<Layer> layers_;
};

}  // namespace quillo
