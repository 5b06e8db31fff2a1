#pragma once

#include "engine/geometry.hpp"

namespace quillo {

// The colours of the puzzle screen's board, wheel and round buttons, in the
// normal look and in high contrast, where every letter and icon reads against
// what it sits on at 4.5:1 or more.
struct PuzzlePalette {
  engine::Color backdropTop;
  engine::Color backdropBottom;
  engine::Color cellShown;
  engine::Color cellShownBottom;
  engine::Color cellHinted;
  engine::Color cellHintedBottom;
  engine::Color cellLetter;
  engine::Color wheelDisc;
  engine::Color wheelDiscBottom;
  engine::Color wheelLetter;
  engine::Color wheelActiveDisc;
  engine::Color wheelActiveDiscBottom;
  engine::Color wheelActiveLetter;
  engine::Color buttonFace;
  engine::Color buttonIcon;
};

const PuzzlePalette& puzzlePalette(bool high_contrast);

}  // namespace quillo
