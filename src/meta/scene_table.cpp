/*
 * Registers the scenes with the scene manager, each with its index, name and build function. The
 * dialog templates and puzzle hooks are installed first, so they are in place before any of these
 * scenes can be built.
 */
#include "meta/scene_table.hpp"

#include "engine/scene_manager.hpp"
#include "meta/framework_dialogs.hpp"
#include "meta/intro_scene.hpp"
#include "meta/scene_framework.hpp"
#include "meta/stand_in_scenes.hpp"

namespace quillo {

void registerMetaScenes(engine::SceneManager& scenes) {
  registerFrameworkDialogTemplates();
  installPuzzleHooks();
  scenes.registerScene(kIntroScene, kIntroSceneName, buildIntroScene);
  scenes.registerScene(kLevelMapScene, kLevelMapSceneName, buildLevelMapStandIn);
  scenes.registerScene(kMainScene, kMainSceneName, buildMainStandIn);
  scenes.registerScene(kLexoraScene, kLexoraSceneName, buildLexoraStandIn);
  scenes.registerScene(kExamScene, kExamSceneName, buildExamStandIn);
}

}  // namespace quillo
