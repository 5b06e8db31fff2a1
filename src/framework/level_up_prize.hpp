#pragma once

namespace quillo {

// Shows the level-up prize dialog when a prize is pending and it is not up.
// Its template is the puzzle's; the map offers the prize on arrival.
bool ShowLevelUpPrizeIfPending();

}  // namespace quillo
