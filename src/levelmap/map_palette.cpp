/*
 * Holds the map's two constant colour sets and picks one by the high-contrast flag.
 */
#include "levelmap/map_palette.hpp"

namespace quillo {
namespace {

constexpr MapPalette kNormal{
    .number = {52, 36, 92, 255},
    .lockedNumber = {58, 48, 94, 255},
    .band = {44, 28, 88, 255},
    .bandEdge = {245, 176, 46, 255},
    .hudText = {255, 255, 255, 255},
    .track = {255, 255, 255, 70},
    .fill = {120, 230, 150, 255},
};

// The nodes' deep copies (map_node_*_hc) under a white number.
constexpr MapPalette kHighContrast{
    .number = {255, 255, 255, 255},
    .lockedNumber = {255, 255, 255, 255},
    .band = {10, 6, 30, 255},
    .bandEdge = {255, 214, 120, 255},
    .hudText = {255, 255, 255, 255},
    .track = {90, 84, 110, 255},
    .fill = {150, 240, 175, 255},
};

}  // namespace

// The reference points at a constant that lives as long as the program, but it doesn't follow a
// later change of the flag; call again then.
const MapPalette& mapPalette(bool high_contrast) {
  return high_contrast ? kHighContrast : kNormal;
}

}  // namespace quillo
