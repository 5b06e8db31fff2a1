#pragma once

namespace engine {
class SceneManager;
}

namespace quillo::app {

// Registers every scene of the game under its build index.
void registerScenes(engine::SceneManager& scenes);

}  // namespace quillo::app
