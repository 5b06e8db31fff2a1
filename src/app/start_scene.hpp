#pragma once

namespace engine {
class Scene;
}

namespace quillo::app {

// The start screen: the game's title, a play button and a short wrapped text.
void buildStartScene(engine::Scene& scene);

}  // namespace quillo::app
