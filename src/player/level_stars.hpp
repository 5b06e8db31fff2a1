#pragma once

namespace quillo {

// The stars a score earns on a level worth `total` letters: one for each third
// of the total reached. The puzzle's bar, the level-complete dialog and the map
// all count stars by this one rule.
int StarsForScore(float score, float total);

}  // namespace quillo
