// The word-stack screen's letters and labels against what they sit on, in
// both looks: tile letters on the tile art under every flash, light texts on
// the backdrop picture and in their boxes, the hint prices and the panel.
#include "framework/contrast.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/contrast_pairs.hpp"
#include "wordstack/wordstack_palette.hpp"

namespace {

using engine::Color;
using quillo::over;
using quillo::wordstack::WordStackPalette;
using testsupport::ContrastPair;

// The tile art's face: its top stop under the gloss, and its foot.
std::vector<std::pair<std::string, Color>> artFace(const std::string& art) {
  const auto face = testsupport::artGradient(art, "g1");
  const auto gloss = testsupport::artGradient(art, "g2");
  EXPECT_EQ(face.size(), 2u) << art;
  EXPECT_FALSE(gloss.empty()) << art;
  if (face.size() < 2 || gloss.empty()) {
    return {};
  }
  return {
      {art + " under its gloss", testsupport::glossed(face.front().color, gloss.front().opacity)},
      {art + "'s foot", face.back().color}};
}

std::vector<ContrastPair> wordStackPairs(bool high) {
  const WordStackPalette& p = quillo::wordstack::wordStackPalette(high);
  std::vector<ContrastPair> out;
  const std::pair<const char*, Color> tints[] = {{"", Color{}},
                                                 {", found flash", p.tileFound},
                                                 {", already-found flash", p.tileAlready},
                                                 {", refused flash", p.tileInvalid}};
  for (const char* art : {"stack_tile", "stack_tile_selected"}) {
    for (const auto& [where, ground] : artFace(art)) {
      for (const auto& [flash, tint] : tints) {
        out.push_back(
            {"tile letter on " + where + flash, p.tileLetter, testsupport::multiply(ground, tint)});
      }
    }
  }
  // The backdrop's gradient with its faint squares, dimmed in high contrast.
  std::vector<Color> backdrop;
  for (const auto& stop : testsupport::artGradient("bg_wordstack", "g1")) {
    backdrop.push_back(
        testsupport::shownBackdrop("bg_wordstack", testsupport::glossed(stop.color, 0.05), high));
  }
  EXPECT_EQ(backdrop.size(), 3u);
  const std::pair<const char*, Color> on_backdrop[] = {{"heading", p.heading},
                                                       {"hint line", p.hintLine},
                                                       {"word not found yet", p.wordOpen},
                                                       {"found word", p.wordFound},
                                                       {"extra-word count", p.extraCount}};
  for (Color back : backdrop) {
    for (const auto& [what, mark] : on_backdrop) {
      out.push_back({std::string(what) + " on the backdrop", mark, back});
    }
    out.push_back({"coins in their box", p.heading, over(p.coinsBox, back)});
    out.push_back({"toast", p.heading, over(p.toastBox, back)});
    out.push_back({"board-making note", p.heading, over(p.makingBox, back)});
  }
  out.push_back({"hint price", p.priceText, p.pricePill});
  for (const auto& stop : testsupport::artGradient("panel", "g1")) {
    const Color panel = testsupport::multiply(stop.color, p.panelTint);
    out.push_back({"level-complete text on the panel", p.panelText, panel});
    out.push_back({"level-complete prize on the panel", p.prizeText, panel});
  }
  return out;
}

TEST(WordStackContrast, LettersAndLabelsPassAaInBothLooks) {
  for (bool high : {false, true}) {
    testsupport::expectAa("word stack", high, wordStackPairs(high));
  }
}

}  // namespace
