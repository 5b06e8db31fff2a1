#include "framework/scene_table.hpp"

#include "engine/scene_manager.hpp"
#include "framework/framework_dialogs.hpp"
#include "framework/stand_in_scenes.hpp"

namespace quillo {

void registerFrameworkScenes(engine::SceneManager& scenes) {
  registerFrameworkDialogTemplates();
  scenes.registerScene(kLevelMapScene, kLevelMapSceneName, buildLevelMapStandIn);
  scenes.registerScene(kMainScene, kMainSceneName, buildMainStandIn);
  scenes.registerScene(kLexoraScene, kLexoraSceneName, buildLexoraStandIn);
  scenes.registerScene(kExamScene, kExamSceneName, buildExamStandIn);
}

}  // namespace quillo
