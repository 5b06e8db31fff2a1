#include "puzzle/puzzle_palette.hpp"

namespace quillo {
namespace {

constexpr PuzzlePalette kNormal{
    .backdropTop = {37, 27, 88, 255},
    .backdropBottom = {112, 64, 168, 255},
    .cellShown = {255, 176, 59, 255},
    .cellShownBottom = {242, 133, 36, 255},
    .cellHinted = {120, 205, 255, 255},
    .cellHintedBottom = {70, 160, 235, 255},
    .cellLetter = {70, 38, 12, 255},
    .wheelDisc = {255, 255, 255, 238},
    .wheelDiscBottom = {226, 216, 252, 238},
    .wheelLetter = {88, 56, 150, 255},
    // Deep enough orange for the white letter on it.
    .wheelActiveDisc = {196, 80, 14, 255},
    .wheelActiveDiscBottom = {176, 64, 10, 255},
    .wheelActiveLetter = {255, 255, 255, 255},
    .buttonFace = {255, 255, 255, 46},
    .buttonIcon = {255, 255, 255, 255},
};

// Darker grounds under light marks and the other way round; nothing translucent
// under a letter, so what is measured is what is drawn.
constexpr PuzzlePalette kHighContrast{
    .backdropTop = {10, 6, 30, 255},
    .backdropBottom = {24, 14, 52, 255},
    .cellShown = {255, 214, 120, 255},
    .cellShownBottom = {255, 190, 80, 255},
    .cellHinted = {170, 225, 255, 255},
    .cellHintedBottom = {130, 205, 255, 255},
    .cellLetter = {20, 10, 0, 255},
    .wheelDisc = {255, 255, 255, 255},
    .wheelDiscBottom = {240, 236, 255, 255},
    .wheelLetter = {30, 12, 80, 255},
    .wheelActiveDisc = {150, 60, 0, 255},
    .wheelActiveDiscBottom = {120, 45, 0, 255},
    .wheelActiveLetter = {255, 255, 255, 255},
    .buttonFace = {0, 0, 0, 255},
    .buttonIcon = {255, 255, 255, 255},
};

}  // namespace

const PuzzlePalette& puzzlePalette(bool high_contrast) {
  return high_contrast ? kHighContrast : kNormal;
}

}  // namespace quillo
