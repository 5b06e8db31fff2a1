#pragma once

#include <memory>

#include "engine/component.hpp"
#include "engine/inspector.hpp"

namespace engine {
class Node;
}

namespace quillo {

// The holder of the services that outlive scene changes: the sound effects,
// the music and the screen fader. The first scene controller that wakes makes
// it from its template; it lives under the engine's persistent root from then
// on, and a second holder destroys itself. Publishes the sound and music
// switches and the track to the headless driver as state["audio"].
class PersistentServices : public engine::Component {
 public:
  static inline PersistentServices* instance = nullptr;

  void awake() override;
  void onDestroy() override;

 private:
  engine::Inspector::Token token_;
};

// Builds the service holder: Sound, Music and the screen fader under one node
// that draws above every scene.
std::unique_ptr<engine::Node> makePersistentServices();

}  // namespace quillo
