/*
 * Converts a fractional band of a frame into whole pixel rows.
 */
#include "engine/frame_band.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

std::optional<BandRows> bandRows(const FrameBand& band, int frame_height) {
  if (frame_height <= 0 || !std::isfinite(band.top) || !std::isfinite(band.height) ||
      band.height <= 0.f) {
    return std::nullopt;
  }
  const double h = frame_height;
  const double top = std::clamp(std::round(static_cast<double>(band.top) * h), 0.0, h);
  // Both edges are rounded, not the height: top 0.25 and height 0.5 of 1001 rows give edges 250
  // and 751, hence 501 rows.
  const double bottom =
      std::clamp(std::round(static_cast<double>(band.top + band.height) * h), 0.0, h);
  if (bottom <= top) {
    return std::nullopt;
  }
  return BandRows{static_cast<int>(top), static_cast<int>(bottom - top)};
}

}  // namespace engine
