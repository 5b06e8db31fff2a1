#pragma once

#include <functional>

#include "engine/component.hpp"

namespace engine {
class Node;
}

namespace quillo {

class Cell;
class LineWord;

// The puzzle scene's object templates and the layer that carries flying
// letters above everything else. Templates are factories that build a fresh
// object under a parent; other scenes set their own.
class MonoUtils : public engine::Component {
 public:
  static inline MonoUtils* instance = nullptr;

  // Wheel letter tile (a node with a Shape background and a Text child "Letter").
  std::function<engine::Node&(engine::Node& parent)> imageLetter;
  // Board row and cell.
  std::function<LineWord&(engine::Node& parent)> lineWord;
  std::function<Cell&(engine::Node& parent)> cell;
  // Where letters fly from the preview to the board.
  engine::Node* textFlyTransform = nullptr;

  MonoUtils();
  void awake() override;
  void onDestroy() override;

  // The puzzle's own templates.
  static engine::Node& DefaultImageLetter(engine::Node& parent);
  static LineWord& DefaultLineWord(engine::Node& parent);
  static Cell& DefaultCell(engine::Node& parent);
};

}  // namespace quillo
