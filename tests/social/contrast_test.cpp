// The boards, the league gate and the profile dialog: each text against what
// it is drawn on, in both looks.
#include "framework/contrast.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "social/social_palette.hpp"
#include "support/contrast_pairs.hpp"

namespace {

using engine::Color;
using quillo::over;
using quillo::SocialPalette;
using testsupport::ContrastPair;

// Lists each text colour with the colour behind it for one look. The name in a pair says which
// text it is.
std::vector<ContrastPair> socialPairs(bool high) {
  const SocialPalette& p = quillo::socialPalette(high);
  std::vector<ContrastPair> out;
  for (Color row : {p.row, p.ownRow}) {
    out.push_back({"board name and rank", p.rowText, row});
    out.push_back({"board score", p.rowScore, row});
  }
  out.push_back({"board loading and message", p.rowText, p.list});
  // The paper is a gradient, so the text is checked against each of its stops and not against one
  // average colour.
  for (const auto& stop : testsupport::artGradient("dialog_frame", "g1")) {
    out.push_back({"own-place caption on the paper", p.caption, stop.color});
    out.push_back({"refused name on the paper", p.status, stop.color});
  }
  out.push_back({"typed name", p.fieldText, p.field});
  out.push_back({"name placeholder", p.placeholder, p.field});
  // The gate sits on the word-stack home, over its backdrop.
  for (const auto& stop : testsupport::artGradient("bg_wordstack", "g1")) {
    // Built from the bottom up: the glossed gradient stop, then the backdrop as shown in this
    // look, then the gate panel over it. The texts are measured against the result, because the
    // panel colour alone is not what lies behind them.
    const Color back = over(
        p.gatePanel,
        testsupport::shownBackdrop("bg_wordstack", testsupport::glossed(stop.color, 0.05), high));
    out.push_back({"league gate text", p.gateText, back});
    out.push_back({"league gate prize", p.gatePrize, back});
    out.push_back({"league gate score", p.gateScore, back});
  }
  return out;
}

TEST(SocialContrast, BoardsGateAndProfilePassAaInBothLooks) {
  // Both looks are checked, since a colour may pass in one and not in the other.
  for (bool high : {false, true}) {
    testsupport::expectAa("social", high, socialPairs(high));
  }
}

}  // namespace
