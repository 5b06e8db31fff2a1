#pragma once

#include "engine/geometry.hpp"

namespace quillo {

// The map's own colours in the normal look and in high contrast: the level
// numbers (dark on the light node art, white on its deep high-contrast
// copies, map_node_*_hc) and the top band. Labels on the band's panels are
// white on the panel art.
struct MapPalette {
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
