#pragma once

#include "engine/geometry.hpp"

namespace quillo::wordstack {

// The word-stack screen's colours, in the normal look and in high contrast.
// Tiles keep their art (stack_tile*) in both; the flashes after a word tint
// it, and the letter must read on every tint. Texts over the backdrop are
// light on its dark picture (dimmed further in high contrast).
struct WordStackPalette {
  engine::Color tileLetter;
  engine::Color tileFound;
  engine::Color tileAlready;
  engine::Color tileInvalid;
  engine::Color hintRing;
  engine::Color heading;   // level, title, selected word, counts on the backdrop
  engine::Color hintLine;  // the level's hint under its number
  engine::Color wordOpen;  // a word of the list not found yet (its dots)
  engine::Color wordFound;
  engine::Color extraCount;
  engine::Color coinsBox;  // translucent, over the backdrop
  engine::Color toastBox;
  engine::Color makingBox;
  engine::Color pricePill;
  engine::Color priceText;
  engine::Color barTrack;
  engine::Color barFill;
  engine::Color panelTint;  // the level-complete panel's art, multiplied
  engine::Color panelText;
  engine::Color prizeText;
};

const WordStackPalette& wordStackPalette(bool high_contrast);
// The palette of the look the player has chosen now.
const WordStackPalette& shownWordStackPalette();

}  // namespace quillo::wordstack
