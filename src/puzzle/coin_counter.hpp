#pragma once

#include "engine/component.hpp"

namespace engine {
class Text;
}

namespace quillo {

// The coin balance at the top of the puzzle scene, in Persian digits, kept up
// to date whenever the balance changes.
class CoinCounter : public engine::Component {
 public:
  engine::Text* label = nullptr;

  void awake() override;
  void onDestroy() override;
  // Shows the current balance.
  void Refresh();

 private:
  int handle_ = 0;
};

}  // namespace quillo
