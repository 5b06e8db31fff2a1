#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.hpp"
#include "framework/music.hpp"

namespace engine {
class Node;
}

namespace quillo {

// The base of the scene controllers. When it wakes it makes the persistent
// service holder if none exists yet and counts one more entry into its scene;
// when enabled it saves the settings and starts its scene's music (a track
// that already plays goes on). Pausing or resuming the app saves the settings.
class BaseController : public engine::Component {
 public:
  // Template of the persistent service holder.
  std::function<std::unique_ptr<engine::Node>()> donotDestroyOnLoad;
  std::string sceneName;
  Music::Type music = Music::Type::None;
  // How many times this scene was entered, this entry included.
  int numofEnterScene = 0;

  void awake() override;
  void onEnable() override;
  void onPause(bool paused) override;
};

}  // namespace quillo
