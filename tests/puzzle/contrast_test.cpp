#include "framework/contrast.hpp"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "framework/dialog_look.hpp"
#include "puzzle/puzzle_palette.hpp"

namespace {

using engine::Color;
using quillo::contrastRatio;
using quillo::over;

TEST(Contrast, RatiosMatchKnownPairs) {
  EXPECT_NEAR(contrastRatio({0, 0, 0, 255}, {255, 255, 255, 255}), 21.0, 0.01);
  EXPECT_NEAR(contrastRatio({255, 255, 255, 255}, {0, 0, 0, 255}), 21.0, 0.01) << "order-free";
  EXPECT_NEAR(contrastRatio({118, 118, 118, 255}, {255, 255, 255, 255}), 4.54, 0.02);
  EXPECT_NEAR(contrastRatio({10, 20, 30, 255}, {10, 20, 30, 255}), 1.0, 1e-9);
  EXPECT_EQ(over({255, 255, 255, 0}, {10, 20, 30, 255}), (Color{10, 20, 30, 255}));
  EXPECT_EQ(over({255, 255, 255, 255}, {10, 20, 30, 255}), (Color{255, 255, 255, 255}));
}

// Each mark against what it is drawn on, composed as the screen shows it:
// board letters on shown and hinted cells, wheel letters on the disc (over the
// backdrop) and on a lit tile, round-button icons and dialog button labels.
struct Pair {
  std::string what;
  Color mark;
  Color ground;
};

std::vector<Pair> pairsOf(bool high_contrast) {
  const quillo::PuzzlePalette& p = quillo::puzzlePalette(high_contrast);
  std::vector<Pair> out;
  for (Color back : {p.backdropTop, p.backdropBottom}) {
    const Color disc = over(p.wheelDisc, back);
    const Color disc_bottom = over(p.wheelDiscBottom, back);
    out.push_back({"wheel letter on the disc", p.wheelLetter, disc});
    out.push_back({"wheel letter on the disc's foot", p.wheelLetter, disc_bottom});
    out.push_back({"round button icon", p.buttonIcon, over(p.buttonFace, back)});
  }
  out.push_back({"board letter on a shown cell", p.cellLetter, p.cellShown});
  out.push_back({"board letter on a shown cell's foot", p.cellLetter, p.cellShownBottom});
  out.push_back({"board letter on a hinted cell", p.cellLetter, p.cellHinted});
  out.push_back({"board letter on a hinted cell's foot", p.cellLetter, p.cellHintedBottom});
  out.push_back({"lit wheel letter", p.wheelActiveLetter, p.wheelActiveDisc});
  out.push_back({"lit wheel letter's foot", p.wheelActiveLetter, p.wheelActiveDiscBottom});
  using quillo::look::ButtonStyle;
  for (auto [name, style] :
       {std::pair{"primary", ButtonStyle::Primary}, std::pair{"secondary", ButtonStyle::Secondary},
        std::pair{"danger", ButtonStyle::Danger}, std::pair{"accent", ButtonStyle::Accent}}) {
    out.push_back({std::string("dialog button label, ") + name, quillo::look::kButtonLabel,
                   quillo::look::buttonFace(style, high_contrast)});
  }
  return out;
}

TEST(Contrast, HighContrastPassesAaForEveryLetterAndButton) {
  for (bool high : {false, true}) {
    for (const Pair& pair : pairsOf(high)) {
      const double ratio = contrastRatio(pair.mark, pair.ground);
      std::printf("%-14s %-40s %5.2f\n", high ? "high contrast" : "normal", pair.what.c_str(),
                  ratio);
      if (high) {
        EXPECT_GE(ratio, 4.5) << pair.what;
      }
    }
  }
}

}  // namespace
