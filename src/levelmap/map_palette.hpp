#pragma once

#include "engine/geometry.hpp"

namespace quillo {

// The map's own colours in the normal look and in high contrast: the level
// buttons (their node art, multiplied by nodeTint, under the number: dark on
// the light nodes, white on the dimmed ones) and the top band. Labels on the
// band's panels are white on the panel art.
struct MapPalette {
  engine::Color nodeTint;
  engine::Color number;
  engine::Color lockedNumber;
  engine::Color band;
  engine::Color bandEdge;
  engine::Color hudText;
  engine::Color track;
  engine::Color fill;
};

const MapPalette& mapPalette(bool high_contrast);

}  // namespace quillo
