#pragma once

#include "engine/geometry.hpp"

namespace quillo::exam {

// The exam screen's colours, in the normal look and in high contrast: the
// opaque cards and their texts, the labels over the backdrop, and the
// answer bars' white label (on the button art, or its _hc copy).
struct ExamPalette {
  engine::Color card;
  engine::Color cardShade;
  engine::Color cardText;
  engine::Color cardTitle;
  engine::Color cardMuted;  // the best score under the result
  engine::Color right;      // counts on a card
  engine::Color wrong;
  engine::Color prize;
  engine::Color timerLate;
  engine::Color heading;  // over the backdrop
  engine::Color score;
  engine::Color lives;
  engine::Color unscored;
  engine::Color rightHeading;
  engine::Color wrongHeading;
  engine::Color barText;
  engine::Color starBack;
};

const ExamPalette& examPalette(bool high_contrast);

}  // namespace quillo::exam
