#pragma once

namespace engine {
class Scene;
}

namespace quillo {

// Adds what playing a level needs to the puzzle scene that BuildPuzzleScene
// made: the answer check and hints beside the board, the extra words with the
// genie lamp and its bar, the score stars, the player-level badge, the level's
// intro panel and the first level's hand tutorial.
void BuildPuzzlePlay(engine::Scene& scene);

}  // namespace quillo
