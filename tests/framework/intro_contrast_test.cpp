// The intro's floating letters on their tile art and its texts on the
// picture's sky (under the name) and hills (the version), in both looks.
#include <vector>

#include <gtest/gtest.h>

#include "intro/intro_palette.hpp"
#include "support/contrast_pairs.hpp"

namespace {

using engine::Color;
using quillo::IntroPalette;
using testsupport::ContrastPair;

// The sky's gradient at a height (0 top, 1 bottom), mixed as it is drawn.
Color skyAt(double t) {
  const auto stops = testsupport::artGradient("bg_intro", "g1");
  EXPECT_EQ(stops.size(), 3u);
  if (stops.size() < 2) {
    return {};
  }
  const double k = t / 0.5;  // the first two stops span the upper half
  auto mix = [&](unsigned char a, unsigned char b) {
    return static_cast<unsigned char>(a + (b - a) * k + 0.5);
  };
  const Color a = stops[0].color;
  const Color b = stops[1].color;
  return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255};
}

std::vector<ContrastPair> introPairs(bool high) {
  const IntroPalette& p = quillo::introPalette(high);
  std::vector<ContrastPair> out;
  const auto tile = testsupport::artGradient("stack_tile", "g1");
  const auto gloss = testsupport::artGradient("stack_tile", "g2");
  EXPECT_EQ(tile.size(), 2u);
  if (tile.size() == 2 && !gloss.empty()) {
    out.push_back({"letter on a tile under its gloss", p.tileLetter,
                   testsupport::glossed(tile.front().color, gloss.front().opacity)});
    out.push_back({"letter on a tile's foot", p.tileLetter, tile.back().color});
  }
  out.push_back({"letter on the plain tile", p.tileLetter, quillo::over(p.tileFace, skyAt(0.3))});
  // Name and subtitle sit in the upper sixth, the loading note over the hills.
  for (double t : {0.05, 0.17}) {
    const Color sky = testsupport::shownBackdrop("bg_intro", skyAt(t), high);
    out.push_back({"name on the sky", p.title, sky});
    out.push_back({"subtitle on the sky", p.subtitle, sky});
  }
  const Color hills = testsupport::shownBackdrop("bg_intro", testsupport::hexColor("2b1b4a"), high);
  out.push_back({"version on the hills", p.version, hills});
  out.push_back({"loading note on the hills", p.loading, hills});
  return out;
}

TEST(IntroContrast, LettersAndTextsPassAaInBothLooks) {
  for (bool high : {false, true}) {
    testsupport::expectAa("intro", high, introPairs(high));
  }
}

}  // namespace
