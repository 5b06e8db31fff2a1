#pragma once

#include "engine/geometry.hpp"

namespace quillo {

// The account dialog's colours on its paper, in the normal look and in high
// contrast: the form's fields, its messages, and the statistics and top rows.
struct AccountPalette {
  engine::Color text;
  engine::Color value;  // statistics values, ranks, the status line
  engine::Color field;
  engine::Color fieldText;
  engine::Color placeholder;
  engine::Color done;  // a message that something worked
  engine::Color error;
  engine::Color stripe;  // every other row
  engine::Color ownRow;
};

const AccountPalette& accountPalette(bool high_contrast);

}  // namespace quillo
