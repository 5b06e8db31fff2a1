#include "app/scene_registry.hpp"

#include "app/start_scene.hpp"
#include "engine/scene_manager.hpp"

namespace quillo::app {

void registerScenes(engine::SceneManager& scenes) {
  scenes.registerScene(0, "Loading Intro", buildStartScene);
}

}  // namespace quillo::app
