#pragma once

#include "engine/geometry.hpp"

namespace quillo {

// The intro's own colours in the normal look and in high contrast: the
// floating letter tiles (stack_tile art) and the texts over the picture.
struct IntroPalette {
  engine::Color tileLetter;
  engine::Color tileFace;  // drawn while the tile art is missing
  engine::Color title;
  engine::Color subtitle;
  engine::Color loading;
  engine::Color version;
};

const IntroPalette& introPalette(bool high_contrast);

}  // namespace quillo
