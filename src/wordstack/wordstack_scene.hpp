#pragma once

namespace engine {
class Scene;
}

namespace quillo::wordstack {

// Builds the second-mode scene ("Lexora", build index 3) as the mode's home:
// the coin balance, the packs with their progress and locks, each pack's
// levels, an empty slot for the daily-mission gate and the way back to the
// intro; and the play screen with the board, the word list, the hints and the
// level-complete panel.
void BuildWordStackScene(engine::Scene& scene);

}  // namespace quillo::wordstack
