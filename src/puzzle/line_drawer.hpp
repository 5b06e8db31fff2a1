#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "engine/inspector.hpp"
#include "puzzle/word_selection.hpp"

namespace engine {
class LineRenderer;
}

namespace quillo {

class Pan;
class TextPreview;
class WordRegion;

// Reads the pointer over the wheel every frame and turns it into the word
// being spelled: it chooses and un-chooses slots as the finger moves, draws the
// line through the chosen letters to the finger, feeds the preview, and on
// release hands the word to the board's answer check.
class LineDrawer : public engine::Component {
 public:
  static inline LineDrawer* instance = nullptr;
  // Catch radius in the original camera's world units, and canvas units per
  // world unit (a camera half 5 units high over the 1920-unit canvas).
  static constexpr float kRadiusWorld = 0.37f;
  static constexpr float kCanvasPerWorld = 192.f;

  std::vector<engine::Vec2> letterPositions;
  std::vector<int> currentIndexes;
  std::vector<engine::Vec2> points;
  std::vector<engine::Vec2> positions;
  engine::Vec2 mousePoint;
  bool isDragging = false;
  bool onPointerUp = false;
  float pointerUp = 0.f;
  float RADIUS = kRadiusWorld;
  // Thickness of the drawn line, canvas units.
  float lineWidth = 26.f;

  // Set by the scene.
  Pan* pan = nullptr;
  TextPreview* textPreview = nullptr;
  WordRegion* wordRegion = nullptr;
  engine::LineRenderer* lineRenderer = nullptr;

  void awake() override;
  void start() override;
  void onDestroy() override;
  void update() override;
  void lateUpdate() override;

  // Takes the slots' canvas positions (from the wheel).
  void SetLetterPositions(std::vector<engine::Vec2> positions_canvas);

  // One frame of pointer handling with the given pointer state (the engine's
  // input in update(); tests and benchmarks drive it directly).
  void Step(bool pressed, bool held, bool released, engine::Vec2 pointer);

 private:
  void RebuildLine();
  void SyncTiles(const std::vector<int>& before);

  WordSelection selection_;
  bool press_seen_ = false;
  engine::Inspector::Token token_;
};

}  // namespace quillo
