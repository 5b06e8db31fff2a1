// The map's level buttons and top band against what their labels sit on,
// composed from the node art and the palette the map draws with.
#include "framework/contrast.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "levelmap/map_palette.hpp"
#include "support/contrast_pairs.hpp"

namespace {

using engine::Color;
using quillo::MapPalette;
using quillo::over;
using testsupport::ContrastPair;

// The number on each kind of node: on every stop of its face, and on the
// lightest one under the node's gloss (the deep copies in high contrast).
std::vector<ContrastPair> levelButtonPairs(bool high) {
  const MapPalette& p = quillo::mapPalette(high);
  std::vector<ContrastPair> out;
  for (const char* state : {"solved", "current", "locked"}) {
    const std::string art = std::string("map_node_") + state + (high ? "_hc" : "");
    const Color number = std::string(state) == "locked" ? p.lockedNumber : p.number;
    const auto face = testsupport::artGradient(art, "g1");
    const auto gloss = testsupport::artGradient(art, "g2");
    EXPECT_EQ(face.size(), 2u) << art;
    EXPECT_FALSE(gloss.empty()) << art;
    if (face.empty() || gloss.empty()) {
      continue;
    }
    for (const auto& stop : face) {
      out.push_back({"number on " + art, over(number, stop.color), stop.color});
    }
    const Color glossy = testsupport::glossed(face.front().color, gloss.front().opacity);
    out.push_back({"number on " + art + " under its gloss", over(number, glossy), glossy});
  }
  return out;
}

std::vector<ContrastPair> bandPairs(bool high) {
  const MapPalette& p = quillo::mapPalette(high);
  std::vector<ContrastPair> out;
  for (const auto& stop : testsupport::artGradient("panel", "g1")) {
    out.push_back({"coins, level and land name on their panels", p.hudText, stop.color});
  }
  out.push_back({"band edge against the band", p.bandEdge, p.band});
  return out;
}

TEST(MapContrast, LevelButtonsPassAaInBothLooks) {
  for (bool high : {false, true}) {
    testsupport::expectAa("map", high, levelButtonPairs(high));
  }
}

TEST(MapContrast, TopBandLabelsPassAaInBothLooks) {
  for (bool high : {false, true}) {
    testsupport::expectAa("map band", high, bandPairs(high));
  }
}

}  // namespace
