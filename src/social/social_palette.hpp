#pragma once

#include "engine/geometry.hpp"

namespace quillo {

// The colours of the boards, the league gate and the profile dialog, in the
// normal look and in high contrast.
struct SocialPalette {
  engine::Color list;  // under the board's rows
  engine::Color row;
  engine::Color ownRow;  // the player's own line
  engine::Color rowText;
  engine::Color rowScore;
  engine::Color caption;    // on the dialog's paper
  engine::Color gatePanel;  // the league gate's box, over the word-stack home
  engine::Color gateText;
  engine::Color gatePrize;
  engine::Color gateScore;
  engine::Color field;
  engine::Color fieldText;
  engine::Color placeholder;
  engine::Color status;  // a refused name, on the paper
};

const SocialPalette& socialPalette(bool high_contrast);

}  // namespace quillo
