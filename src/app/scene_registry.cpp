#include "app/scene_registry.hpp"

#include "engine/scene_manager.hpp"
#include "meta/scene_table.hpp"
#include "puzzle/puzzle_scene.hpp"

namespace quillo::app {

void registerScenes(engine::SceneManager& scenes) {
  quillo::registerMetaScenes(scenes);
  scenes.registerScene(2, "Main", quillo::BuildPuzzleScene);
  quillo::RegisterPuzzleDriverCommands();
}

}  // namespace quillo::app
