#pragma once

#include <string>

#include "engine/component.hpp"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace quillo::wordstack {

// The level-complete panel: the next level's button, and on a first
// completion the pack's progress with its bar; the pack prize's coins show
// only when the pack's last level paid them.
class LevelCompletePanel : public engine::Component {
 public:
  engine::Text* caption = nullptr;
  engine::Text* nextLabel = nullptr;
  engine::Text* progressLabel = nullptr;
  engine::Text* prizeLabel = nullptr;
  engine::Node* progressRow = nullptr;
  engine::Node* barFill = nullptr;
  engine::Node* prizeRow = nullptr;
  engine::Node* cheer = nullptr;
  float barWidth = 0.f;
  float progressBarAnimDuration = 0.6f;

  void Show(int levelNumber, bool firstCompletion, int doneInPack, int packSize, int prize,
            const std::string& packName);
  void Hide();
  bool Showing() const;
  void update() override;

  int Prize() const { return prize_; }
  bool First() const { return first_; }

 private:
  float from_ = 0.f;
  float to_ = 0.f;
  float t_ = 0.f;
  double shown_for_ = 0.0;
  int prize_ = 0;
  bool first_ = false;
};

}  // namespace quillo::wordstack
