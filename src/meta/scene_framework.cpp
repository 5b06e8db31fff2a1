#include "meta/scene_framework.hpp"

#include <spdlog/spdlog.h>

#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "meta/back_key.hpp"
#include "meta/base_controller.hpp"
#include "meta/dialog_controller.hpp"
#include "meta/persistent_services.hpp"
#include "meta/scene_loading.hpp"
#include "meta/scene_table.hpp"
#include "meta/sound.hpp"
#include "puzzle/puzzle_hooks.hpp"

namespace quillo {

void addSceneFramework(engine::Scene& scene, const std::string& sceneName, Music::Type music) {
  auto& controllers = scene.root().addChild("SceneFramework");
  auto& base = controllers.addComponent<BaseController>();
  base.sceneName = sceneName;
  base.music = music;
  base.donotDestroyOnLoad = makePersistentServices;
  controllers.addComponent<DialogController>();
}

engine::SceneBuilder withSceneFramework(engine::SceneBuilder build, std::string sceneName,
                                        Music::Type music) {
  return [build = std::move(build), name = std::move(sceneName), music](engine::Scene& scene) {
    if (build) {
      build(scene);
    }
    addSceneFramework(scene, name, music);
  };
}

void installPuzzleHooks() {
  PuzzleHooks::playSound = [](std::string_view clip, float volume) {
    if (Sound::instance) {
      Sound::instance->Play(clip, volume);
    }
  };
  // The frame in which the back key closed a dialog counts as one with a
  // dialog up, so the same press does not open the pause dialog at once.
  PuzzleHooks::isDialogShowing = [] {
    return DialogController::AnyDialogShowing() || BackKey::takenThisFrame();
  };
  PuzzleHooks::showPauseDialog = [] {
    if (!DialogController::instance) {
      spdlog::warn("puzzle: no dialog manager in this scene for the pause dialog");
      return;
    }
    // The press that opened it must not also close it.
    BackKey::take();
    DialogController::instance->ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
  };
  PuzzleHooks::showWinDialog = [] {
    if (DialogController::instance) {
      DialogController::instance->ShowDialog(DialogType::Win, DialogShow::REPLACE_CURRENT);
    }
  };
  PuzzleHooks::backToMap = [] { CUtils::LoadScene(kLevelMapScene, true); };
}

}  // namespace quillo
