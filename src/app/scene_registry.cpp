#include "app/scene_registry.hpp"

#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "meta/level_map.hpp"
#include "meta/scene_framework.hpp"
#include "meta/puzzle_dialogs.hpp"
#include "meta/scene_table.hpp"
#include "meta/stand_in_scenes.hpp"
#include "puzzle/puzzle_play.hpp"
#include "puzzle/puzzle_scene.hpp"

namespace quillo::app {

void registerScenes(engine::SceneManager& scenes) {
  quillo::registerMetaScenes(scenes);
  quillo::RegisterPuzzleDialogTemplates();
  quillo::InstallPuzzleDialogHooks();
  // The map (it offers a pending level-up prize on arrival), its stories and dialogs.
  quillo::registerLevelMapScenes(scenes);
  scenes.registerScene(2, "Main",
                       quillo::withSceneFramework(
                           [](engine::Scene& s) {
                             quillo::BuildPuzzleScene(s);
                             quillo::BuildPuzzlePlay(s);
                           },
                           quillo::kMainSceneName, quillo::Music::Type::Main_0));
  quillo::RegisterPuzzleDriverCommands();
}

}  // namespace quillo::app
