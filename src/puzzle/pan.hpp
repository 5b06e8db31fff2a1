#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "engine/inspector.hpp"
#include "engine/tween.hpp"
#include "levels/game_level.hpp"

namespace engine {
class Node;
}

namespace quillo {

class ButtonScaler;
class LineDrawer;
class Shape;
class TextPreview;

// The letter wheel: one tile per wheel letter on a circle of slots, in the
// level's wheel order. The order is kept per level, so the letters stand
// where the player left them, and the shuffle button moves them to new slots.
class Pan : public engine::Component {
 public:
  static inline Pan* instance = nullptr;
  // How long a shuffled tile takes to reach its new slot.
  static constexpr double kShuffleSec = 0.3;

  int numLetters = 0;
  std::string panWord;
  GameLevel gameLevel;
  float RADIUS = 0.f;
  // Slot centres on the canvas, and relative to the wheel centre (node units, y down).
  std::vector<engine::Vec2> letterPositions;
  std::vector<engine::Vec2> letterLocalPositions;
  // Tile i shows letter i.
  std::vector<engine::Node*> ImageLetters;
  std::vector<ButtonScaler*> scalers;
  std::vector<int> indexes;
  int world = 0;
  int subWorld = 0;
  int level = 0;
  int thisLevelNumLeters = 0;

  // Set by the scene.
  engine::Node* centerPoint = nullptr;
  TextPreview* textPreview = nullptr;
  LineDrawer* lineDrawer = nullptr;
  Shape* vortexFx = nullptr;

  void awake() override;
  void onDestroy() override;

  // Builds the wheel for the level at the given address.
  void Load(const GameLevel& level, int world, int subWorld, int levelIndex);
  // The shuffle button: new slots for every letter, kept for the level.
  void Shuffle();
  // Returns the tile standing in slot p.
  ButtonScaler* TileAtSlot(int slot) const;
  // Returns the letters of the slots, in slot order.
  std::vector<std::string> SlotLetters() const;

 private:
  void ApplyOrder();
  void PlaceTiles(bool animate);
  engine::Vec2 SlotCanvas(int slot) const;

  std::vector<std::string> letters_;
  std::optional<engine::Color> vortex_color_;
  std::vector<engine::Tween> move_tweens_;
  engine::Inspector::Token token_;
};

}  // namespace quillo
