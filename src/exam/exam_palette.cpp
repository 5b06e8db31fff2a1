#include "exam/exam_palette.hpp"

namespace quillo::exam {
namespace {

// Opaque cards on purpose: the software renderer blends a translucent rect
// pixel by pixel. The cover over a paused question also hides it, so the
// stopped clock gives no time to think.
constexpr ExamPalette kNormal{
    .card = {253, 247, 236, 255},
    .cardShade = {24, 16, 52, 255},
    .cardText = {52, 36, 92, 255},
    .cardTitle = {108, 72, 196, 255},
    .cardMuted = {112, 104, 132, 255},
    .right = {28, 120, 58, 255},
    .wrong = {184, 36, 36, 255},
    .prize = {150, 88, 0, 255},
    .timerLate = {184, 36, 36, 255},
    .heading = {255, 255, 255, 255},
    .score = {255, 226, 140, 255},
    .lives = {255, 200, 205, 255},
    .unscored = {255, 230, 170, 255},
    .rightHeading = {180, 250, 195, 255},
    .wrongHeading = {255, 200, 205, 255},
    .barText = {255, 255, 255, 255},
    .starBack = {120, 110, 140, 110},
};

constexpr ExamPalette kHighContrast{
    .card = {255, 255, 255, 255},
    .cardShade = {0, 0, 0, 255},
    .cardText = {10, 6, 24, 255},
    .cardTitle = {60, 30, 130, 255},
    .cardMuted = {50, 46, 64, 255},
    .right = {10, 90, 35, 255},
    .wrong = {150, 20, 20, 255},
    .prize = {110, 60, 0, 255},
    .timerLate = {150, 20, 20, 255},
    .heading = {255, 255, 255, 255},
    .score = {255, 236, 170, 255},
    .lives = {255, 215, 220, 255},
    .unscored = {255, 240, 200, 255},
    .rightHeading = {200, 255, 210, 255},
    .wrongHeading = {255, 215, 220, 255},
    .barText = {255, 255, 255, 255},
    .starBack = {60, 56, 72, 255},
};

}  // namespace

const ExamPalette& examPalette(bool high_contrast) {
  return high_contrast ? kHighContrast : kNormal;
}

}  // namespace quillo::exam
