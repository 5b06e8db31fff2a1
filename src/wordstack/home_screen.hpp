#pragma once

#include <vector>

#include "engine/component.hpp"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace quillo::wordstack {

class GameManager_;
class GameController_;

// The mode's home: the packs with their progress and locks, and one pack's
// levels to pick from (a locked level says so when tapped).
class HomeScreen : public engine::Component {
 public:
  GameManager_* manager = nullptr;
  GameController_* controller = nullptr;
  engine::Node* packList = nullptr;
  engine::Node* levelGrid = nullptr;
  engine::Text* levelGridTitle = nullptr;
  engine::Text* continueLabel = nullptr;

  void start() override;
  // Redraws the pack rows and, when open, the pack's levels.
  void Refresh();
  void OpenPack(int packIndex);
  void ClosePack();
  int OpenPackIndex() const { return open_pack_; }

 private:
  void buildLevels();
  int open_pack_ = -1;
  std::vector<engine::Node*> level_nodes_;
};

}  // namespace quillo::wordstack
