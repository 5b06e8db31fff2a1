/*
 * Places the two buttons at start, and again when the generation number of the display settings
 * differs from the one last applied, so update() otherwise costs one comparison.
 */
#include "puzzle/hand_sides.hpp"

#include "engine/node.hpp"
#include "framework/display_settings.hpp"

namespace quillo {

void HandSides::start() {
  apply();
}

void HandSides::update() {
  if (seen_ != DisplaySettings::Generation()) {
    apply();
  }
}

void HandSides::apply() {
  seen_ = DisplaySettings::Generation();
  const bool left = DisplaySettings::LeftHanded();
  if (hint) {
    hint->rect.anchoredPosition.x = left ? kLeftX : kRightX;
  }
  if (shuffle) {
    shuffle->rect.anchoredPosition.x = left ? kRightX : kLeftX;
  }
}

}  // namespace quillo
