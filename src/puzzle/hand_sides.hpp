#pragma once

#include "engine/component.hpp"

namespace engine {
class Node;
}

namespace quillo {

// Puts the hint and shuffle buttons on the sides the player's hand wants: the
// hint under the right thumb, or under the left in the left-handed layout.
// Follows the setting while the screen is up.
class HandSides : public engine::Component {
 public:
  static constexpr float kLeftX = 112.f;
  static constexpr float kRightX = 968.f;

  engine::Node* hint = nullptr;
  engine::Node* shuffle = nullptr;

  void start() override;
  void update() override;

 private:
  void apply();
  int seen_ = -1;
};

}  // namespace quillo
