#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace engine {

// The easing curves of tweens and animation keys: the classic Penner set.
// Every curve maps 0 to 0 and 1 to 1; Back and Elastic overshoot in between.
enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// Returns the eased value of t; t is clamped to [0, 1] first.
float ease(Ease curve, float t);

// Where v lies between a and b, clamped to [0, 1]; a step at b when a == b.
float inverseLerp(float a, float b, float v);

// Returns the curve's name ("OutQuad") and looks a curve up by that name.
std::string_view easeName(Ease curve);
std::optional<Ease> easeFromName(std::string_view name);
// Returns every curve, in declaration order.
std::span<const Ease> allEases();

}  // namespace engine
