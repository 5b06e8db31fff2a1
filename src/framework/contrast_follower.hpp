#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace quillo {

// Recolours its node's part of a screen for the high-contrast switch: once
// when the screen starts, and again whenever the switch changes while the
// screen is up (the settings dialog opens over most screens).
class ContrastFollower : public engine::Component {
 public:
  explicit ContrastFollower(std::function<void(bool high_contrast)> apply)
      : apply_(std::move(apply)) {}

  void start() override { follow(); }
  void update() override;

 private:
  void follow();

  std::function<void(bool)> apply_;
  int seen_ = -1;
};

// Which colour of a screen's palette each of its texts and plain rects
// wears, so that one call repaints them all for the other look. Holds only
// parts that live as long as the follower's node.
template <class Palette>
class PalettePaint {
 public:
  using Of = const Palette& (*)(bool high_contrast);
  using Field = engine::Color Palette::*;

  explicit PalettePaint(Of of) : of_(of) {}

  engine::Text& text(engine::Text& t, Field f) {
    texts_.emplace_back(&t, f);
    return t;
  }
  engine::Image& image(engine::Image& i, Field f) {
    images_.emplace_back(&i, f);
    return i;
  }
  void apply(bool high_contrast) const {
    const Palette& p = of_(high_contrast);
    for (const auto& [t, f] : texts_) {
      t->color = p.*f;
    }
    for (const auto& [i, f] : images_) {
      i->color = p.*f;
    }
  }

 private:
  Of of_;
  std::vector<std::pair<engine::Text*, Field>> texts_;
  std::vector<std::pair<engine::Image*, Field>> images_;
};

}  // namespace quillo
