#include "framework/base_controller.hpp"

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "framework/persistent_services.hpp"
#include "framework/scene_loading.hpp"
#include "platform/settings.hpp"

namespace quillo {

void BaseController::awake() {
  if (!PersistentServices::instance && donotDestroyOnLoad) {
    // Straight under the persistent root, so the scene tree being woken is
    // never reshaped under the walk.
    engine::App::get().scenes().persistentRoot().adopt(donotDestroyOnLoad());
  }
  if (!sceneName.empty()) {
    numofEnterScene = CUtils::IncreaseNumofEnterScene(sceneName);
  }
}

void BaseController::onEnable() {
  platform::Settings::current().commitPending();
  if (music != Music::Type::None && Music::instance) {
    Music::instance->Play(music);
  }
}

void BaseController::onPause(bool /*paused*/) {
  platform::Settings::current().commitPending();
}

}  // namespace quillo
