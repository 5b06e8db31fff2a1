// The shared look: button labels on their faces (the art in the normal look,
// a flat face in high contrast) and light text on a dimmed scene picture.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "framework/dialog_look.hpp"
#include "framework/scene_look.hpp"
#include "support/contrast_pairs.hpp"

namespace {

using engine::Color;
using quillo::look::ButtonStyle;
using testsupport::ContrastPair;

constexpr std::pair<const char*, ButtonStyle> kStyles[] = {{"primary", ButtonStyle::Primary},
                                                           {"secondary", ButtonStyle::Secondary},
                                                           {"danger", ButtonStyle::Danger},
                                                           {"accent", ButtonStyle::Accent}};

std::vector<ContrastPair> buttonPairs(bool high_contrast) {
  std::vector<ContrastPair> out;
  for (auto [name, style] : kStyles) {
    const Color label = quillo::look::buttonLabel(style, high_contrast);
    const std::string what = std::string("button label, ") + name;
    out.push_back({what + ", flat face", label, quillo::look::buttonFace(style, high_contrast)});
    if (high_contrast) {
      continue;  // no art in high contrast
    }
    // The art's face runs from the top stop, under its gloss, to the foot.
    const std::string art = quillo::look::buttonArt(style);
    const auto face = testsupport::artGradient(art, "g1");
    const auto gloss = testsupport::artGradient(art, "g2");
    EXPECT_EQ(face.size(), 2u) << art;
    EXPECT_FALSE(gloss.empty()) << art;
    if (face.size() < 2 || gloss.empty()) {
      continue;
    }
    out.push_back({what + ", art under its gloss", label,
                   testsupport::glossed(face.front().color, gloss.front().opacity)});
    out.push_back({what + ", art's foot", label, face.back().color});
  }
  return out;
}

// Switch knobs on their pills, and the dialogs' texts on the frame: the
// title on its ribbon (under the ribbon's highlight), the body on the paper.
std::vector<ContrastPair> dialogPairs(bool high_contrast) {
  using namespace quillo::look;
  std::vector<ContrastPair> out;
  out.push_back({"switch knob, on", kSwitchKnob, switchFace(true, high_contrast)});
  out.push_back({"switch knob, off", kSwitchKnob, switchFace(false, high_contrast)});
  const auto ribbon = testsupport::artGradient("dialog_frame", "g2");
  const double highlight = testsupport::maxWhiteOverlay("dialog_frame");
  EXPECT_EQ(ribbon.size(), 2u);
  EXPECT_GT(highlight, 0.0);
  for (const auto& stop : ribbon) {
    out.push_back({"dialog title on the ribbon", kWhite, stop.color});
    out.push_back(
        {"dialog title under the highlight", kWhite, testsupport::glossed(stop.color, highlight)});
  }
  for (const auto& stop : testsupport::artGradient("dialog_frame", "g1")) {
    out.push_back({"dialog text on the paper", kInk, stop.color});
    out.push_back({"dialog heading on the paper", kHeader, stop.color});
  }
  return out;
}

TEST(SharedLookContrast, ButtonLabelsPassAaInBothLooks) {
  for (bool high : {false, true}) {
    testsupport::expectAa("buttons", high, buttonPairs(high));
    testsupport::expectAa("dialogs", high, dialogPairs(high));
  }
}

// Every round icon's light symbol stands out from its face at AA for
// graphics, under the gloss too; its high-contrast copy's deeper face keeps
// the symbol at AA for text.
TEST(SharedLookContrast, EveryIconAndItsHighContrastCopyPassAa) {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  const std::filesystem::path art = std::filesystem::path(dir ? dir : "assets") / "art";
  std::vector<ContrastPair> pairs;
  std::vector<ContrastPair> normal;
  int icons = 0;
  for (const auto& e : std::filesystem::directory_iterator(art)) {
    const std::string stem = e.path().stem().string();
    if (stem.rfind("icon_", 0) != 0 || stem.size() < 3 ||
        stem.compare(stem.size() - 3, 3, "_hc") == 0) {
      continue;
    }
    ++icons;
    const std::string copy = stem + "_hc";
    ASSERT_TRUE(std::filesystem::exists(art / (copy + ".svg"))) << stem;
    const auto own_face = testsupport::artGradient(stem, "g1");
    const auto own_gloss = testsupport::artGradient(stem, "g2");
    ASSERT_EQ(own_face.size(), 2u) << stem;
    ASSERT_FALSE(own_gloss.empty()) << stem;
    normal.push_back({"symbol on " + stem + " under its gloss", quillo::look::kWhite,
                      testsupport::glossed(own_face.front().color, own_gloss.front().opacity)});
    normal.push_back(
        {"symbol on " + stem + "'s foot", quillo::look::kWhite, own_face.back().color});
    const auto face = testsupport::artGradient(copy, "g1");
    const auto gloss = testsupport::artGradient(copy, "g2");
    ASSERT_EQ(face.size(), 2u) << copy;
    ASSERT_FALSE(gloss.empty()) << copy;
    pairs.push_back({"symbol on " + copy + " under its gloss", quillo::look::kWhite,
                     testsupport::glossed(face.front().color, gloss.front().opacity)});
    pairs.push_back({"symbol on " + copy + "'s foot", quillo::look::kWhite, face.back().color});
  }
  EXPECT_GE(icons, 10);
  testsupport::expectAa("icons", false, normal, testsupport::kAaGraphics);
  testsupport::expectAa("icons", true, pairs);
}

// High contrast shows each scene picture's dimmed copy: the same picture
// under a veil so dark that white text reads even on a white patch of it.
// The plain stand-in backdrop is dark in both looks.
TEST(SharedLookContrast, LightTextReadsOnEveryDimmedBackdrop) {
  std::vector<ContrastPair> pairs;
  for (const std::string art : {"bg_intro", "bg_wordstack", "bg_puzzle"}) {
    std::string picture = testsupport::readArt(art);
    const std::string dim = testsupport::readArt(art + "_dim");
    ASSERT_FALSE(picture.empty()) << art;
    picture.erase(picture.rfind("</svg>"));
    EXPECT_EQ(dim.rfind(picture, 0), 0u) << art << "_dim is the same picture, veiled";
    EXPECT_GT(testsupport::artVeil(art).opacity, 0.0) << art;
    pairs.push_back({"white on a white patch of " + art, quillo::look::kWhite,
                     testsupport::shownBackdrop(art, quillo::look::kWhite, true)});
  }
  testsupport::expectAa("backdrops", true, pairs);
  for (bool high : {false, true}) {
    testsupport::expectAa(
        "backdrops", high,
        {{"white on the plain backdrop", quillo::look::kWhite, quillo::plainBackdrop(high)},
         {"white on its glow", quillo::look::kWhite, quillo::plainBackdropGlow(high)}});
  }
}

}  // namespace
