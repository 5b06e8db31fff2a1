#pragma once

#include "engine/geometry.hpp"

namespace quillo {

// WCAG contrast between two opaque colours, 1 (same) to 21 (black on white).
double contrastRatio(engine::Color a, engine::Color b);
// A translucent colour laid over an opaque one, as the screen shows it.
engine::Color over(engine::Color top, engine::Color below);

}  // namespace quillo
