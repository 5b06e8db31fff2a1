#pragma once

#include <string_view>

#include "engine/component.hpp"
#include "engine/geometry.hpp"

namespace engine {
class Node;
}

namespace quillo {

// Spins its node slowly (the loading indicator).
class Spinner : public engine::Component {
 public:
  float degrees_per_sec = 240.f;
  void update() override;
};

// Lets its node drift up and down a little, each with its own phase.
class Bobbing : public engine::Component {
 public:
  Bobbing(float amplitude, float period_sec, float phase)
      : amplitude_(amplitude), period_sec_(period_sec), phase_(phase) {}
  void awake() override;
  void update() override;

 private:
  float amplitude_;
  float period_sec_;
  float phase_;
  float base_y_ = 0.f;
  double t_ = 0.0;
};

// How a scene's picture is dimmed (multiplied) for high contrast while its
// dimmed copy is missing, and the plain backdrop drawn while the picture is.
engine::Color backdropTint(bool high_contrast);
engine::Color plainBackdrop(bool high_contrast);
engine::Color plainBackdropGlow(bool high_contrast);

// The full-screen background of a scene: its picture, or a calm two-tone
// backdrop while the art is missing.
engine::Node& addBackdrop(engine::Node& canvas, std::string_view art_name);

}  // namespace quillo
