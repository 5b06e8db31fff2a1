/*
 * Checks the colour helpers on pairs with known results, then checks the letters and icons of the
 * puzzle palette against the surfaces behind them. puzzlePairs reads one look of the palette and
 * flattens see-through surfaces with over, so that contrastRatio has a single colour on each side.
 * The last test runs the pairs of both looks through expectAa.
 */
#include "framework/contrast.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "puzzle/puzzle_palette.hpp"
#include "support/contrast_pairs.hpp"

namespace {

using engine::Color;
using quillo::contrastRatio;
using quillo::over;
using testsupport::ContrastPair;

TEST(Contrast, RatiosMatchKnownPairs) {
  // Black on white is the largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21. A colour against
  // itself gives the smallest, 1.
  EXPECT_NEAR(contrastRatio({0, 0, 0, 255}, {255, 255, 255, 255}), 21.0, 0.01);
  EXPECT_NEAR(contrastRatio({255, 255, 255, 255}, {0, 0, 0, 255}), 21.0, 0.01) << "order-free";
  EXPECT_NEAR(contrastRatio({118, 118, 118, 255}, {255, 255, 255, 255}), 4.54, 0.02);
  EXPECT_NEAR(contrastRatio({10, 20, 30, 255}, {10, 20, 30, 255}), 1.0, 1e-9);
  // The two ends of blending: alpha 0 leaves the colour below untouched, and alpha 255 hides it
  // completely.
  EXPECT_EQ(over({255, 255, 255, 0}, {10, 20, 30, 255}), (Color{10, 20, 30, 255}));
  EXPECT_EQ(over({255, 255, 255, 255}, {10, 20, 30, 255}), (Color{255, 255, 255, 255}));
}

// Each mark against what it is drawn on, composed as the screen shows it:
// board letters on shown and hinted cells, wheel letters on the disc (over the
// backdrop) and on a lit tile, and the round buttons' icons.
std::vector<ContrastPair> puzzlePairs(bool high_contrast) {
  const quillo::PuzzlePalette& p = quillo::puzzlePalette(high_contrast);
  std::vector<ContrastPair> out;
  // The disc and button faces are blended over both backdrop colours, because what shows through
  // them changes the ratio.
  for (Color back : {p.backdropTop, p.backdropBottom}) {
    out.push_back({"wheel letter on the disc", p.wheelLetter, over(p.wheelDisc, back)});
    out.push_back(
        {"wheel letter on the disc's foot", p.wheelLetter, over(p.wheelDiscBottom, back)});
    out.push_back({"round button icon", p.buttonIcon, over(p.buttonFace, back)});
  }
  out.push_back({"board letter on a shown cell", p.cellLetter, p.cellShown});
  out.push_back({"board letter on a shown cell's foot", p.cellLetter, p.cellShownBottom});
  out.push_back({"board letter on a hinted cell", p.cellLetter, p.cellHinted});
  out.push_back({"board letter on a hinted cell's foot", p.cellLetter, p.cellHintedBottom});
  out.push_back({"lit wheel letter", p.wheelActiveLetter, p.wheelActiveDisc});
  out.push_back({"lit wheel letter's foot", p.wheelActiveLetter, p.wheelActiveDiscBottom});
  return out;
}

TEST(Contrast, BoardAndWheelLettersPassAaInBothLooks) {
  for (bool high : {false, true}) {
    testsupport::expectAa("puzzle", high, puzzlePairs(high));
  }
}

}  // namespace
