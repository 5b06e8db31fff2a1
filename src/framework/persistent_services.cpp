/*
 * Keeps one node of audio and fade services alive across scene changes, and builds that node.
 * makePersistentServices assembles the tree; when its root component wakes, it claims the static
 * instance, hands the node to the scene manager to be kept, loads the display settings and
 * registers a state provider. Destruction gives up the instance and the provider token.
 */
#include "framework/persistent_services.hpp"

#include <spdlog/spdlog.h>

#include "engine/animator.hpp"
#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/ui/image.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"
#include "framework/music.hpp"
#include "framework/screen_fader.hpp"
#include "framework/sound.hpp"

namespace quillo {

void PersistentServices::awake() {
  // A later holder must stop here, before it registers a second provider that writes the same
  // state keys.
  if (instance && instance != this) {
    spdlog::debug("services: a second service holder goes away");
    node().destroy();
    return;
  }
  instance = this;
  engine::App::get().scenes().dontDestroyOnLoad(node());
  DisplaySettings::Load();
  token_ = engine::Inspector::shared().addStateProvider([](nlohmann::json& state) {
    state["audio"] = {
        {"sound_enabled", Sound::IsEnabled()},
        {"music_enabled", Music::IsEnabled()},
        {"music", Music::instance ? std::string(musicTypeName(Music::instance->currentType))
                                  : std::string("None")},
        {"music_playing", Music::instance && Music::instance->IsPlaying()}};
    state["display"] = DisplaySettings::State();
  });
}

void PersistentServices::onDestroy() {
  // A duplicate is destroyed while the first holder still owns instance, so only the owner may
  // clear it.
  if (instance == this) {
    instance = nullptr;
  }
  token_ = {};
}

std::unique_ptr<engine::Node> makePersistentServices() {
  auto root = std::make_unique<engine::Node>("Services");
  root->rect.stretch();
  root->sortingOrder = kFaderSortingOrder;
  root->addComponent<PersistentServices>();
  root->addChild("Sound").addComponent<Sound>();
  root->addChild("Music").addComponent<Music>();

  auto& fader = root->addChild("ScreenFader");
  fader.rect.stretch();
  auto& image = fader.addComponent<engine::Image>(engine::Color{12, 6, 28, 0});
  image.raycastEnabled = false;
  // Image and Animator go on before ScreenFaderMainScene, whose awake looks both up on this node.
  auto& anim = fader.addComponent<engine::Animator>(ScreenFaderMainScene::Controller());
  anim.setUnscaledTime(true);
  fader.addComponent<ScreenFaderMainScene>();
  return root;
}

}  // namespace quillo
