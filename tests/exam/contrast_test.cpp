// The exam screen's texts against what they sit on, in both looks: the
// cards' texts, the labels over the backdrop, and the answer bars (the
// button art, its deep copies in high contrast) under their white labels.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "exam/exam_palette.hpp"
#include "support/contrast_pairs.hpp"

namespace {

using engine::Color;
using quillo::exam::ExamPalette;
using testsupport::ContrastPair;

// Lists each text colour with the colour behind it and a label for the failure message. The flag
// picks the palette, the backdrop as shown in that look and the button art, so one call covers a
// single look.
std::vector<ContrastPair> examPairs(bool high) {
  const ExamPalette& p = quillo::exam::examPalette(high);
  std::vector<ContrastPair> out;
  const std::pair<const char*, Color> on_card[] = {{"question and answer texts", p.cardText},
                                                   {"card title", p.cardTitle},
                                                   {"best score", p.cardMuted},
                                                   {"right answers", p.right},
                                                   {"wrong answers", p.wrong},
                                                   {"prize", p.prize},
                                                   {"clock running out", p.timerLate}};
  for (const auto& [what, mark] : on_card) {
    out.push_back({std::string(what) + " on a card", mark, p.card});
  }
  // The backdrop is a gradient, so every stop gets its own set of pairs: a text readable at one
  // end can fail at the other. The gloss is laid on the stop first, and the result then goes
  // through the look's backdrop treatment.
  for (const auto& stop : testsupport::artGradient("bg_wordstack", "g1")) {
    const Color back =
        testsupport::shownBackdrop("bg_wordstack", testsupport::glossed(stop.color, 0.05), high);
    const std::pair<const char*, Color> on_backdrop[] = {{"category and step", p.heading},
                                                         {"score", p.score},
                                                         {"lives", p.lives},
                                                         {"unscored note", p.unscored},
                                                         {"right-answer heading", p.rightHeading},
                                                         {"wrong-answer heading", p.wrongHeading}};
    for (const auto& [what, mark] : on_backdrop) {
      out.push_back({std::string(what) + " on the backdrop", mark, back});
    }
  }
  for (const char* name : {"button_violet", "button_green", "button_red"}) {
    const std::string art = std::string(name) + (high ? "_hc" : "");
    const auto face = testsupport::artGradient(art, "g1");
    const auto gloss = testsupport::artGradient(art, "g2");
    // An EXPECT is used because gtest's ASSERT cannot return from a function that yields a value.
    // The check below then skips the art, since front() and back() on an empty list are undefined.
    EXPECT_EQ(face.size(), 2u) << art;
    if (face.size() < 2 || gloss.empty()) {
      continue;
    }
    // Each bar is tested at its two ends: the first face stop with the gloss over it, and the last
    // stop bare.
    out.push_back({"answer on " + art + " under its gloss", p.barText,
                   testsupport::glossed(face.front().color, gloss.front().opacity)});
    out.push_back({"answer on " + art + "'s foot", p.barText, face.back().color});
  }
  return out;
}

// Both looks run even if the first fails.
TEST(ExamContrast, TextsAndAnswerBarsPassAaInBothLooks) {
  for (bool high : {false, true}) {
    testsupport::expectAa("exam", high, examPairs(high));
  }
}

}  // namespace
