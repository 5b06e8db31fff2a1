#pragma once

#include "engine/component.hpp"
#include "player/game_state.hpp"

namespace quillo {

// Clears the scene-change flags of SceneStatus when it wakes. It sits in the
// intro scene: the flags tell the map how the player came back to it, and
// going through the intro starts a fresh round.
class SceneStatusComponent : public engine::Component {
 public:
  void awake() override { SceneStatus::Awake(); }
};

}  // namespace quillo
