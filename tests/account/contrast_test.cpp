// The account dialog's texts on its paper, fields and rows, in both looks.
#include <vector>

#include <gtest/gtest.h>

#include "account/account_palette.hpp"
#include "support/contrast_pairs.hpp"

namespace {

using engine::Color;
using quillo::AccountPalette;
using testsupport::ContrastPair;

// The text and value colours are paired with the row stripe, the player's own row and each stop of
// the dialog frame's gradient. A gradient of two stops gives four grounds and so eight pairs, then
// four for the messages and two for the field, fourteen in all.
std::vector<ContrastPair> accountPairs(bool high) {
  const AccountPalette& p = quillo::accountPalette(high);
  std::vector<ContrastPair> out;
  std::vector<Color> grounds = {p.stripe, p.ownRow};
  for (const auto& stop : testsupport::artGradient("dialog_frame", "g1")) {
    grounds.push_back(stop.color);
  }
  for (Color ground : grounds) {
    out.push_back({"text and names", p.text, ground});
    out.push_back({"values, ranks and status", p.value, ground});
  }
  // The messages are held only against the frame's gradient, not against the row colours.
  for (const auto& stop : testsupport::artGradient("dialog_frame", "g1")) {
    out.push_back({"done message", p.done, stop.color});
    out.push_back({"error message", p.error, stop.color});
  }
  out.push_back({"typed text", p.fieldText, p.field});
  out.push_back({"placeholder", p.placeholder, p.field});
  return out;
}

TEST(AccountContrast, FormAndRowsPassAaInBothLooks) {
  for (bool high : {false, true}) {
    testsupport::expectAa("account", high, accountPairs(high));
  }
}

}  // namespace
