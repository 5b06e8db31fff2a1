#pragma once

namespace engine {
class Scene;
}

namespace quillo {

// Builds the puzzle scene ("Main", build index 2): background, top bar with
// the pause button, level label and coins, the board, the word preview, the
// letter wheel with its line, and the shuffle and hint buttons.
void BuildPuzzleScene(engine::Scene& scene);

// Publishes the driver command {"cmd":"open_level","level":N}: opens level N
// (1-based, 1..420, locked or not) in the puzzle scene, as the map's level
// button would without its checks. Lives for the rest of the process.
void RegisterPuzzleDriverCommands();

}  // namespace quillo
