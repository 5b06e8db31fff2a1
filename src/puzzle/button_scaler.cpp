/*
 * Sizes a wheel tile once in awake and then switches it between a resting and a lit state. The
 * enter, exit and end-of-drag calls set the colours through Light and the size through ScaleTo,
 * and active_ records which state holds. awake must run before the first touch, as it fetches the
 * palette's colours.
 */
#include "puzzle/button_scaler.hpp"

#include <cmath>

#include "engine/node.hpp"
#include "engine/tween.hpp"
#include "engine/ui/text.hpp"
#include "framework/display_settings.hpp"
#include "puzzle/puzzle_palette.hpp"
#include "puzzle/shape.hpp"
#include "puzzle/wheel_geometry.hpp"

namespace quillo {

void ButtonScaler::awake() {
  // The range runs from most letters to fewest, so t grows as letters drop: 5 letters give t 0.5,
  // a 60 unit tile and font 48; 6 give 0.25, 57.5 and ceil(45.5) = 46.
  const float t = InverseLerp(static_cast<float>(maxNumLetter), static_cast<float>(minNumLetter),
                              static_cast<float>(num_letters_));
  cellSize = Lerp(minCellSize, maxCellSize, t);
  fontSize = static_cast<int>(std::ceil(Lerp(minFont, maxFont, t)));
  node().rect.sizeDelta = {cellSize, cellSize};
  if (letter) {
    letter->setFontSize(fontSize);
  }
  const PuzzlePalette& palette = puzzlePalette(DisplaySettings::HighContrast());
  activeDisc = palette.wheelActiveDisc;
  activeDiscBottom = palette.wheelActiveDiscBottom;
  idleLetter = palette.wheelLetter;
  activeLetter = palette.wheelActiveLetter;
  Light(false);
}

void ButtonScaler::Light(bool on) {
  active_ = on;
  if (disc) {
    disc->color = on ? activeDisc : idleDisc;
    disc->bottomColor = on ? activeDiscBottom : engine::Color{0, 0, 0, 0};
  }
  if (letter) {
    letter->color = on ? activeLetter : idleLetter;
  }
}

void ButtonScaler::ScaleTo(float scale, double duration_sec, engine::Ease ease) {
  // Only the scale tween is replaced: a shuffle may be moving the tile.
  scale_tween_.cancel();
  if (node().isLive()) {
    scale_tween_ = engine::Tweener::of(node()).scaleTo(scale, duration_sec).ease(ease);
  } else {
    node().rect.localScale = {scale, scale};
  }
}

void ButtonScaler::PointerEnter() {
  Light(true);
  ScaleTo(1.1f, 0.08, engine::Ease::OutQuad);
}

void ButtonScaler::PointerExit() {
  Light(false);
  ScaleTo(1.f, 0.08, engine::Ease::OutQuad);
}

void ButtonScaler::OnStartDrag() {}

void ButtonScaler::OnEndDrag() {
  // Only a lit tile settles; the rest keep their scale and any tween.
  if (!active_) {
    return;
  }
  Light(false);
  // The "Idle" settle: back to rest with a small overshoot.
  ScaleTo(1.f, 0.25, engine::Ease::OutBack);
}

}  // namespace quillo
