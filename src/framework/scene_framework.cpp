/*
 * Attaches the scene controller and the dialog manager to a scene, either directly or by wrapping
 * the scene's builder.
 */
#include "framework/scene_framework.hpp"

#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "framework/base_controller.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/persistent_services.hpp"

namespace quillo {

void addSceneFramework(engine::Scene& scene, const std::string& sceneName, Music::Type music) {
  auto& controllers = scene.root().addChild("SceneFramework");
  auto& base = controllers.addComponent<BaseController>();
  base.sceneName = sceneName;
  base.music = music;
  // Stores the function itself; no service holder is built here.
  base.donotDestroyOnLoad = makePersistentServices;
  controllers.addComponent<DialogController>();
}

engine::SceneBuilder withSceneFramework(engine::SceneBuilder build, std::string sceneName,
                                        Music::Type music) {
  // The lambda owns the builder and the name, as it runs after this call has returned. An empty
  // builder gives a scene with the framework's parts alone.
  return [build = std::move(build), name = std::move(sceneName), music](engine::Scene& scene) {
    if (build) {
      build(scene);
    }
    addSceneFramework(scene, name, music);
  };
}

}  // namespace quillo
