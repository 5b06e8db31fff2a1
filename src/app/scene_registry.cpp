#include "app/scene_registry.hpp"

#include "account/account_dialog.hpp"
#include "ads/shop_dialog.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "exam/exam_driver.hpp"
#include "exam/exam_scene.hpp"
#include "framework/scene_framework.hpp"
#include "framework/scene_table.hpp"
#include "intro/intro_scene.hpp"
#include "levelmap/level_map.hpp"
#include "online/invite_friends.hpp"
#include "online/privacy_dialog.hpp"
#include "puzzle/puzzle_dialogs.hpp"
#include "puzzle/puzzle_play.hpp"
#include "puzzle/puzzle_scene.hpp"
#include "social/social_registration.hpp"
#include "wordstack/wordstack_driver.hpp"
#include "wordstack/wordstack_scene.hpp"

namespace quillo::app {

void registerScenes(engine::SceneManager& scenes) {
  // Stand-ins first: each feature's registration replaces its own.
  quillo::registerFrameworkScenes(scenes);
  scenes.registerScene(quillo::kIntroScene, quillo::kIntroSceneName, quillo::buildIntroScene);
  quillo::RegisterPuzzleDialogTemplates();
  quillo::online::RegisterOnlineDialogTemplates();
  quillo::online::RegisterPrivacyDialogTemplate();
  quillo::account::RegisterAccountDialogTemplates();
  quillo::social::RegisterSocialDialogTemplates();
  // The map (it offers a pending level-up prize on arrival), its stories and dialogs.
  quillo::registerLevelMapScenes(scenes);
  quillo::ads::RegisterAdDialogTemplates();
  scenes.registerScene(quillo::kMainScene, quillo::kMainSceneName,
                       quillo::withSceneFramework(
                           [](engine::Scene& s) {
                             quillo::BuildPuzzleScene(s);
                             quillo::BuildPuzzlePlay(s);
                           },
                           quillo::kMainSceneName, quillo::Music::Type::Main_0));
  quillo::RegisterPuzzleDriverCommands();
  scenes.registerScene(quillo::kLexoraScene, quillo::kLexoraSceneName,
                       quillo::withSceneFramework(
                           [](engine::Scene& s) {
                             quillo::wordstack::BuildWordStackScene(s);
                             quillo::social::AttachToWordStackScene(s);
                           },
                           quillo::kLexoraSceneName, quillo::Music::Type::WordStack));
  quillo::wordstack::RegisterWordStackDriverCommands();
  scenes.registerScene(
      quillo::kExamScene, quillo::kExamSceneName,
      quillo::withSceneFramework(quillo::exam::BuildExamScene, quillo::kExamSceneName,
                                 quillo::Music::Type::None));
  quillo::exam::RegisterExamDriverCommands();
}

}  // namespace quillo::app
