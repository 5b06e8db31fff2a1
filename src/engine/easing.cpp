/*
 * Turns a curve and a progress value into an eased value, and translates between curves and their
 * names. ease() pins both ends, then picks a formula; the power and bounce families share small
 * helpers, while the others are written out in the switch. One constant table ties each curve to
 * its name: both name lookups scan it, and the list handed out by allEases() is built from it at
 * compile time. Nothing here keeps mutable state, so calls may come in any order.
 */
#include "engine/easing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

// Penner's overshoot constant: about 10% past the target.
constexpr float kBack = 1.70158f;

// The name views a string literal, so the views that easeName() returns stay valid for the whole
// program.
struct Entry {
  Ease curve;
  std::string_view name;
};

// Keep this in the order of the Ease enum: allEases() promises declaration order and takes it from
// here. A curve left out would get the name "Linear" and could not be found by name.
constexpr std::array kEntries{
    Entry{Ease::Linear, "Linear"},           Entry{Ease::InQuad, "InQuad"},
    Entry{Ease::OutQuad, "OutQuad"},         Entry{Ease::InOutQuad, "InOutQuad"},
    Entry{Ease::InCubic, "InCubic"},         Entry{Ease::OutCubic, "OutCubic"},
    Entry{Ease::InOutCubic, "InOutCubic"},   Entry{Ease::InQuart, "InQuart"},
    Entry{Ease::OutQuart, "OutQuart"},       Entry{Ease::InOutQuart, "InOutQuart"},
    Entry{Ease::InQuint, "InQuint"},         Entry{Ease::OutQuint, "OutQuint"},
    Entry{Ease::InOutQuint, "InOutQuint"},   Entry{Ease::InSine, "InSine"},
    Entry{Ease::OutSine, "OutSine"},         Entry{Ease::InOutSine, "InOutSine"},
    Entry{Ease::InExpo, "InExpo"},           Entry{Ease::OutExpo, "OutExpo"},
    Entry{Ease::InOutExpo, "InOutExpo"},     Entry{Ease::InCirc, "InCirc"},
    Entry{Ease::OutCirc, "OutCirc"},         Entry{Ease::InOutCirc, "InOutCirc"},
    Entry{Ease::InBack, "InBack"},           Entry{Ease::OutBack, "OutBack"},
    Entry{Ease::InOutBack, "InOutBack"},     Entry{Ease::InElastic, "InElastic"},
    Entry{Ease::OutElastic, "OutElastic"},   Entry{Ease::InOutElastic, "InOutElastic"},
    Entry{Ease::InBounce, "InBounce"},       Entry{Ease::OutBounce, "OutBounce"},
    Entry{Ease::InOutBounce, "InOutBounce"},
};

// The curves alone, packed side by side, because allEases() returns a span of Ease and cannot view
// one member of each Entry. It takes its size from kEntries, so the two cannot drift apart.
constexpr std::array<Ease, kEntries.size()> kCurves = [] {
  std::array<Ease, kEntries.size()> out{};
  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    out[i] = kEntries[i].curve;
  }
  return out;
}();

// In, out and in-out of t^n.
float inPow(float t, int n) {
  return std::pow(t, static_cast<float>(n));
}
// The in curve turned by half a turn: with n = 2, t = 0.25 gives 1 - 0.75^2 = 0.4375.
float outPow(float t, int n) {
  return 1.f - std::pow(1.f - t, static_cast<float>(n));
}
// Two half-size copies of the power curve that meet at 0.5. The factor 2^(n-1) makes the first
// half arrive there: with n = 2, t = 0.25 gives 2 * 0.0625 = 0.125, and t = 0.75 gives 1 - 0.5^2 /
// 2 = 0.875.
float inOutPow(float t, int n) {
  if (t < 0.5f) {
    return std::pow(2.f, static_cast<float>(n - 1)) * std::pow(t, static_cast<float>(n));
  }
  return 1.f - std::pow(-2.f * t + 2.f, static_cast<float>(n)) * 0.5f;
}

// Four parabolas of equal steepness that touch 1 where they join, at 1/2.75, 2/2.75 and 2.5/2.75.
// Each later arc is shifted to its own middle and lifted, so its low points are 0.75, 0.9375 and
// 0.984375. At t = 0.5 the second arc gives 7.5625 * 0.04545^2 + 0.75, about 0.7656.
float outBounce(float t) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (t < 1.f / d1) {
    return n1 * t * t;
  }
  if (t < 2.f / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

}  // namespace

// Written as a negated test so that NaN also ends up at 0 instead of reaching the formulas.
float ease(Ease curve, float t) {
  // The ends are exact whatever the formula's rounding.
  if (!(t > 0.f)) {
    return 0.f;
  }
  if (t >= 1.f) {
    return 1.f;
  }
  // There is no default case, so a compiler can warn when a new curve is not handled here.
  switch (curve) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return inPow(t, 2);
    case Ease::OutQuad:
      return outPow(t, 2);
    case Ease::InOutQuad:
      return inOutPow(t, 2);
    case Ease::InCubic:
      return inPow(t, 3);
    case Ease::OutCubic:
      return outPow(t, 3);
    case Ease::InOutCubic:
      return inOutPow(t, 3);
    case Ease::InQuart:
      return inPow(t, 4);
    case Ease::OutQuart:
      return outPow(t, 4);
    case Ease::InOutQuart:
      return inOutPow(t, 4);
    case Ease::InQuint:
      return inPow(t, 5);
    case Ease::OutQuint:
      return outPow(t, 5);
    case Ease::InOutQuint:
      return inOutPow(t, 5);
    case Ease::InSine:
      return 1.f - std::cos(t * std::numbers::pi_v<float> * 0.5f);
    case Ease::OutSine:
      return std::sin(t * std::numbers::pi_v<float> * 0.5f);
    case Ease::InOutSine:
      return -(std::cos(std::numbers::pi_v<float> * t) - 1.f) * 0.5f;
    case Ease::InExpo:
      // This tends to 2^-10, not 0, as t nears 0, so the early return above is what makes the
      // start exact.
      return std::pow(2.f, 10.f * t - 10.f);
    case Ease::OutExpo:
      return 1.f - std::pow(2.f, -10.f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) * 0.5f
                      : (2.f - std::pow(2.f, -20.f * t + 10.f)) * 0.5f;
    case Ease::InCirc:
      return 1.f - std::sqrt(1.f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
    case Ease::InOutCirc:
      return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) * 0.5f
                      : (std::sqrt(1.f - (-2.f * t + 2.f) * (-2.f * t + 2.f)) + 1.f) * 0.5f;
    case Ease::InBack:
      return (kBack + 1.f) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      // Measured from the end, u runs from -1 to 0, and the squared term lifts the value above 1:
      // t = 0.5 gives 1 - 0.3377 + 0.4254, about 1.088.
      float u = t - 1.f;
      return 1.f + (kBack + 1.f) * u * u * u + kBack * u * u;
    }
    case Ease::InOutBack: {
      // Each half is drawn at half height, so the overshoot constant is enlarged to keep the swing
      // visible. Both halves give exactly 0.5 at t = 0.5, whatever c is.
      constexpr float c = kBack * 1.525f;
      float u = 2.f * t;
      if (t < 0.5f) {
        return u * u * ((c + 1.f) * u - c) * 0.5f;
      }
      u -= 2.f;
      return (u * u * ((c + 1.f) * u + c) + 2.f) * 0.5f;
    }
    // A sine with a period of 0.3 in t under an exponential envelope; the 10.75 shifts its phase
    // so that the curve reaches 1 at t = 1.
    case Ease::InElastic:
      return -std::pow(2.f, 10.f * t - 10.f) *
             std::sin((10.f * t - 10.75f) * (2.f * std::numbers::pi_v<float> / 3.f));
    case Ease::OutElastic:
      return std::pow(2.f, -10.f * t) *
                 std::sin((10.f * t - 0.75f) * (2.f * std::numbers::pi_v<float> / 3.f)) +
             1.f;
    case Ease::InOutElastic: {
      constexpr float c = 2.f * std::numbers::pi_v<float> / 4.5f;
      // At t = 0.5 the angle is -1.125 * c, a quarter turn back, so s is -1 and both branches meet
      // at 0.5.
      float s = std::sin((20.f * t - 11.125f) * c);
      return t < 0.5f ? -(std::pow(2.f, 20.f * t - 10.f) * s) * 0.5f
                      : std::pow(2.f, -20.f * t + 10.f) * s * 0.5f + 1.f;
    }
    case Ease::InBounce:
      // The in bounce is the out bounce run backwards and upside down.
      return 1.f - outBounce(1.f - t);
    case Ease::OutBounce:
      return outBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? (1.f - outBounce(1.f - 2.f * t)) * 0.5f
                      : (1.f + outBounce(2.f * t - 1.f)) * 0.5f;
  }
  // Reached only by a value outside the enum, such as a cast integer, which then behaves as
  // Linear.
  return t;
}

std::string_view easeName(Ease curve) {
  for (const auto& e : kEntries) {
    if (e.curve == curve) {
      return e.name;
    }
  }
  return "Linear";
}

// The match is exact, including case: "outquad" finds nothing.
std::optional<Ease> easeFromName(std::string_view name) {
  for (const auto& e : kEntries) {
    if (e.name == name) {
      return e.curve;
    }
  }
  return std::nullopt;
}

std::span<const Ease> allEases() {
  return kCurves;
}

// Also works for a falling range: a = 10, b = 0, v = 4 gives -6 / -10 = 0.6. The equal case is
// split off to avoid dividing by zero.
float inverseLerp(float a, float b, float v) {
  if (a == b) {
    return v >= b ? 1.f : 0.f;
  }
  return std::clamp((v - a) / (b - a), 0.f, 1.f);
}

}  // namespace engine
