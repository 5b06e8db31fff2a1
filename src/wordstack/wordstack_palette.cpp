/*
 * Holds two compile-time colour tables, one for the normal look and one for high contrast, and
 * hands out a reference to one of them. The flag can come from the caller or be read from the
 * display settings at the moment of the call. Nothing is copied or cached here, so a node coloured
 * earlier keeps its old colours until something paints it again.
 */
#include "wordstack/wordstack_palette.hpp"

#include "framework/display_settings.hpp"

namespace quillo::wordstack {
namespace {

// The fourth number is alpha. Here the boxes under text are see-through (70, 120 and 170 of 255),
// while the high-contrast table sets the same three to 255.
constexpr WordStackPalette kNormal{
    .tileLetter = {52, 36, 92, 255},
    .tileFound = {165, 235, 180, 255},
    .tileAlready = {250, 200, 90, 255},
    // Light enough that the letter still reads during the flash.
    .tileInvalid = {255, 178, 178, 255},
    .hintRing = {255, 196, 40, 170},
    .heading = {255, 255, 255, 255},
    .hintLine = {255, 236, 180, 255},
    .wordOpen = {236, 230, 255, 255},
    .wordFound = {255, 255, 255, 255},
    .extraCount = {236, 230, 255, 255},
    .coinsBox = {0, 0, 0, 70},
    .toastBox = {0, 0, 0, 170},
    .makingBox = {0, 0, 0, 120},
    .pricePill = {245, 176, 46, 255},
    .priceText = {52, 36, 92, 255},
    .barTrack = {210, 200, 230, 255},
    .barFill = {62, 170, 96, 255},
    .panelTint = {253, 247, 236, 255},
    .panelText = {255, 255, 255, 255},
    .prizeText = {255, 204, 96, 255},
};

// Near-black letters on the tiles, opaque boxes under light text.
constexpr WordStackPalette kHighContrast{
    .tileLetter = {16, 8, 36, 255},
    .tileFound = {170, 240, 185, 255},
    .tileAlready = {255, 225, 140, 255},
    .tileInvalid = {255, 185, 185, 255},
    .hintRing = {200, 120, 0, 255},
    .heading = {255, 255, 255, 255},
    .hintLine = {255, 240, 200, 255},
    .wordOpen = {255, 255, 255, 255},
    .wordFound = {255, 230, 140, 255},
    .extraCount = {255, 255, 255, 255},
    .coinsBox = {0, 0, 0, 255},
    .toastBox = {0, 0, 0, 255},
    .makingBox = {0, 0, 0, 255},
    .pricePill = {255, 214, 120, 255},
    .priceText = {20, 10, 0, 255},
    .barTrack = {255, 255, 255, 255},
    .barFill = {20, 100, 45, 255},
    .panelTint = {200, 200, 200, 255},
    .panelText = {255, 255, 255, 255},
    .prizeText = {255, 214, 120, 255},
};

}  // namespace

// Both tables have static storage, so the reference stays valid and a caller may keep it.
const WordStackPalette& wordStackPalette(bool high_contrast) {
  return high_contrast ? kHighContrast : kNormal;
}

const WordStackPalette& shownWordStackPalette() {
  return wordStackPalette(DisplaySettings::HighContrast());
}

}  // namespace quillo::wordstack
