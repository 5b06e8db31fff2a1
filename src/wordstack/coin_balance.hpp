#pragma once

#include <cstdint>

#include "engine/component.hpp"
#include "player/event.hpp"

namespace engine {
class Text;
}

namespace quillo::wordstack {

// The mode's coin label: the shared balance, counting up to a credit that has
// already been made (never ahead of it).
class WordStackCoinBalance : public engine::Component {
 public:
  engine::Text* label = nullptr;
  float countSec = 0.6f;

  void start() override;
  void onDestroy() override;
  void update() override;
  int Shown() const { return shown_; }

 private:
  void show(int value);
  Event<>::Handle handle_{};
  bool subscribed_ = false;
  int shown_ = -1;
  int from_ = 0;
  int target_ = 0;
  float t_ = 1.f;
};

}  // namespace quillo::wordstack
