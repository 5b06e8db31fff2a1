#include "wordstack/level_complete_panel.hpp"

#include <algorithm>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "framework/persian_label.hpp"
#include "text/digits.hpp"

namespace quillo::wordstack {
namespace {

constexpr double kCheerDelaySec = 1.0;

}  // namespace

void LevelCompletePanel::Show(int levelNumber, bool firstCompletion, int doneInPack, int packSize,
                              int prize, const std::string& packName) {
  node().setActive(true);
  first_ = firstCompletion;
  prize_ = prize;
  shown_for_ = 0.0;
  if (caption) {
    setPersianText(*caption, "مرحله " + text::displayNumber(levelNumber) + " کامل شد!");
  }
  if (nextLabel) {
    setPersianText(*nextLabel, "مرحله " + text::displayNumber(levelNumber + 1));
  }
  if (progressRow) {
    progressRow->setActive(firstCompletion);
  }
  if (progressLabel) {
    setPersianText(*progressLabel, packName + ": " + text::countOf(doneInPack, packSize));
  }
  const float size = static_cast<float>(std::max(1, packSize));
  from_ = static_cast<float>(std::max(0, doneInPack - 1)) / size;
  to_ = static_cast<float>(doneInPack) / size;
  t_ = 0.f;
  if (barFill) {
    barFill->rect.sizeDelta.x = barWidth * from_;
  }
  if (prizeRow) {
    prizeRow->setActive(prize > 0);
  }
  if (prizeLabel) {
    setPersianText(*prizeLabel,
                   "جایزه‌ی پایان بسته: " + text::displayNumber(prize) + " سکه");
  }
  if (cheer) {
    cheer->setActive(false);
  }
}

void LevelCompletePanel::Hide() {
  node().setActive(false);
}

bool LevelCompletePanel::Showing() const {
  return node().activeSelf();
}

void LevelCompletePanel::update() {
  const float dt = static_cast<float>(engine::App::get().time().deltaTime);
  shown_for_ += dt;
  if (cheer && !cheer->activeSelf() && shown_for_ >= kCheerDelaySec) {
    cheer->setActive(true);
  }
  if (barFill && t_ < 1.f) {
    // The floor of 0.01 keeps a zero duration from dividing by zero. With 0.6 seconds, a 0.15
    // second frame adds 0.25, and t_ stops at exactly 1.
    t_ = std::min(1.f, t_ + dt / std::max(0.01f, progressBarAnimDuration));
    barFill->rect.sizeDelta.x = barWidth * (from_ + (to_ - from_) * t_);
  }
}

}  // namespace quillo::wordstack
