/*
 * Computes how readable one colour is on another and flattens translucent colours. contrastRatio
 * ignores alpha, so a translucent colour has to go through over first.
 */
#include "framework/contrast.hpp"

#include <algorithm>
#include <cmath>

namespace quillo {
namespace {

// Undoes the sRGB curve; bytes 0 to 10 take the straight part, since 10 / 255 is about 0.0392.
double channel(unsigned char c) {
  const double v = c / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double luminance(engine::Color c) {
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

}  // namespace

double contrastRatio(engine::Color a, engine::Color b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

engine::Color over(engine::Color top, engine::Color below) {
  const int a = top.a;
  auto mix = [a](unsigned char t, unsigned char b) {
    // Adding 127 rounds to nearest: 20 over 255 at alpha 150 is 116.8 and gives 117, not 116.
    return static_cast<unsigned char>((t * a + b * (255 - a) + 127) / 255);
  };
  return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 255};
}

}  // namespace quillo
