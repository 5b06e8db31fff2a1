#pragma once

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "engine/tween.hpp"

namespace engine {
class Text;
}

namespace quillo {

class Shape;

// Sizes a wheel letter tile for the level's letter count (fewer letters,
// bigger tiles) and lifts it while it is part of the word being spelled.
class ButtonScaler : public engine::Component {
 public:
  ButtonScaler(int numLetters, Shape* tile_disc, engine::Text* tile_letter)
      : disc(tile_disc), letter(tile_letter), num_letters_(numLetters) {}

  float minCellSize = 55.f;
  float maxCellSize = 65.f;
  float minFont = 43.f;
  float maxFont = 53.f;
  int minNumLetter = 3;
  int maxNumLetter = 7;
  float cellSize = 0.f;
  int fontSize = 0;

  // The disc behind the letter and the letter itself.
  Shape* disc = nullptr;
  engine::Text* letter = nullptr;
  engine::Color idleDisc{255, 255, 255, 0};
  engine::Color activeDisc{255, 160, 60, 255};
  engine::Color activeDiscBottom{236, 110, 40, 255};
  engine::Color idleLetter{88, 56, 150, 255};
  engine::Color activeLetter{255, 255, 255, 255};

  void awake() override;

  // The finger reached the tile: it grows and lights up.
  void PointerEnter();
  // The tile left the word: back to rest.
  void PointerExit();
  void OnStartDrag();
  // The finger was lifted: back to rest with a small settle.
  void OnEndDrag();
  bool active() const { return active_; }

 private:
  void Light(bool on);
  void ScaleTo(float scale, double duration_sec, engine::Ease ease);

  engine::Tween scale_tween_;

  int num_letters_ = 0;
  bool active_ = false;
};

}  // namespace quillo
