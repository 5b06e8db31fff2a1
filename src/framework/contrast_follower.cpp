/*
 * Compares the display settings' generation number with the one last applied, so an unchanged
 * frame costs a single comparison.
 */
#include "framework/contrast_follower.hpp"

#include "framework/display_settings.hpp"

namespace quillo {

void ContrastFollower::update() {
  if (seen_ != DisplaySettings::Generation()) {
    follow();
  }
}

void ContrastFollower::follow() {
  seen_ = DisplaySettings::Generation();
  if (apply_) {
    apply_(DisplaySettings::HighContrast());
  }
}

}  // namespace quillo
