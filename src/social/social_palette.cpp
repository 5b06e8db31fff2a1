/*
 * Holds two constant colour sets and picks one by the high-contrast flag. Callers get a reference
 * to a constant that lives as long as the program, so they may keep it, but it does not follow a
 * later change of the flag.
 */
#include "social/social_palette.hpp"

namespace quillo {
namespace {

// The initializers must keep the order of the struct's fields; a field left out would silently
// take its default.
constexpr SocialPalette kNormal{
    .list = {236, 226, 244, 255},
    .row = {255, 255, 255, 255},
    .ownRow = {255, 236, 180, 255},
    .rowText = {52, 36, 92, 255},
    .rowScore = {108, 72, 196, 255},
    .caption = {108, 72, 196, 255},
    .gatePanel = {0, 0, 0, 90},
    .gateText = {255, 255, 255, 255},
    .gatePrize = {255, 214, 110, 255},
    .gateScore = {255, 236, 180, 255},
    .field = {255, 255, 255, 255},
    .fieldText = {52, 36, 92, 255},
    // Dimmer than typed text, still readable.
    .placeholder = {112, 104, 132, 255},
    .status = {184, 36, 36, 255},
};

// The gate panel is opaque here, 255 where the normal look has 90, so the scene behind it cannot
// weaken the text.
constexpr SocialPalette kHighContrast{
    .list = {255, 255, 255, 255},
    .row = {255, 255, 255, 255},
    .ownRow = {255, 230, 150, 255},
    .rowText = {10, 6, 24, 255},
    .rowScore = {60, 30, 130, 255},
    .caption = {60, 30, 130, 255},
    .gatePanel = {0, 0, 0, 255},
    .gateText = {255, 255, 255, 255},
    .gatePrize = {255, 224, 140, 255},
    .gateScore = {255, 240, 200, 255},
    .field = {255, 255, 255, 255},
    .fieldText = {10, 6, 24, 255},
    .placeholder = {60, 56, 76, 255},
    .status = {150, 20, 20, 255},
};

}  // namespace

const SocialPalette& socialPalette(bool high_contrast) {
  return high_contrast ? kHighContrast : kNormal;
}

}  // namespace quillo
