#pragma once

#include <optional>

namespace engine {

// A band across the whole width of the frame, in fractions of its height from
// the top (0 is the top edge). Used to capture part of a frame.
struct FrameBand {
  float top = 0.f;
  float height = 1.f;
};

// The band's pixel rows in a frame `frame_height` pixels tall: the first row and
// how many, clamped to the frame. Nothing when no row of the band is inside it
// (or a fraction is not a number).
struct BandRows {
  int first = 0;
  int count = 0;
};
std::optional<BandRows> bandRows(const FrameBand& band, int frame_height);

}  // namespace engine
