#include "framework/main_singleton.hpp"

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "framework/scene_table.hpp"

namespace quillo {

void MainSingleton::awake() {
  if (instance && instance != this) {
    node().destroy();
    return;
  }
  instance = this;
  std::weak_ptr<bool> alive = alive_;
  engine::App::get().scenes().addSceneLoadedListener([this, alive](engine::Scene& scene) {
    if (auto a = alive.lock(); a && *a) {
      onSceneLoaded(scene);
    }
  });
}

void MainSingleton::onDestroy() {
  *alive_ = false;
  if (instance == this) {
    instance = nullptr;
  }
}

void MainSingleton::onSceneLoaded(engine::Scene& scene) {
  if (!moved_) {
    // Moved once the scene is fully awake: moving a top-level node while the
    // scene wakes would shift its siblings under the walk.
    moved_ = true;
    engine::App::get().scenes().dontDestroyOnLoad(node());
  }
  bool show = scene.name() == kLevelMapSceneName;
  if (root && root->activeSelf() != show) {
    root->setActive(show);
  }
}

}  // namespace quillo
