#include "puzzle/line_drawer.hpp"

#include <algorithm>
#include <cmath>

#include "ads/rewarded_videos.hpp"
#include "engine/app.hpp"
#include "engine/path.hpp"
#include "engine/ui/line_renderer.hpp"
#include "player/currency_handler.hpp"
#include "puzzle/button_scaler.hpp"
#include "puzzle/main_controller.hpp"
#include "puzzle/pan.hpp"
#include "puzzle/puzzle_dialogs.hpp"
#include "puzzle/text_preview.hpp"
#include "puzzle/word_region.hpp"

namespace quillo {
namespace {

// The released line lingers for 1 / 0.05 = 20 frames.
constexpr float kPointerUpStep = 0.05f;

}  // namespace

void LineDrawer::start() {
  instance = this;
}

void LineDrawer::awake() {
  // The word being formed: only while the finger is down.
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    state["preview"] = isDragging && textPreview ? textPreview->previewText : std::string();
  });
}

void LineDrawer::onDestroy() {
  // A newer drawer may already have registered itself, and its pointer must survive this one's
  // end.
  if (instance == this) {
    instance = nullptr;
  }
}

void LineDrawer::SetLetterPositions(std::vector<engine::Vec2> positions_canvas) {
  letterPositions = std::move(positions_canvas);
  // The catch radius is in world units and the slots are in canvas units: 0.37 * 192 gives about
  // 71 canvas units.
  selection_.SetSlots(letterPositions, RADIUS * kCanvasPerWorld);
  currentIndexes.clear();
  points.clear();
  positions.clear();
}

void LineDrawer::update() {
  const engine::Input& in = engine::App::get().input();
  Step(in.pointerPressedThisFrame(), in.pointerHeld(), in.pointerReleasedThisFrame(),
       in.pointerPosition());
}

void LineDrawer::Step(bool pressed, bool held, bool released, engine::Vec2 pointer) {
  if (onPointerUp) {
    if (!CurrencyHandler::Alert()) {
      return;
    }
    pointerUp = std::max(0.f, pointerUp - kPointerUpStep);
    if (pointerUp <= 1e-4f) {
      onPointerUp = false;
      points.clear();
      positions.clear();
    }
  }
  if (PuzzleDialogShowing() || ads::RewardedVideos::IsShowing()) {
    return;
  }
  if (pressed) {
    if (textPreview) {
      textPreview->previewText.clear();
      textPreview->FadeIn();
    }
    onPointerUp = false;
    points.clear();
    positions.clear();
    const std::vector<int> before = selection_.Chosen();
    selection_.Press();
    SyncTiles(before);
    press_seen_ = true;
  }
  if (held && press_seen_) {
    onPointerUp = false;
    isDragging = true;
    mousePoint = pointer;
    const std::vector<int> before = selection_.Chosen();
    if (selection_.Hold(pointer)) {
      currentIndexes = selection_.Chosen();
      if (textPreview) {
        textPreview->SetIndexes(currentIndexes);
      }
      SyncTiles(before);
    }
    if (textPreview) {
      textPreview->SetActive(true);
    }
    RebuildLine();
  }
  if (released && !held && press_seen_) {
    // Only a press this drawer saw ends in a word: a press made while a dialog
    // was up must not hand in the previous word again.
    press_seen_ = false;
    onPointerUp = true;
    isDragging = false;
    pointerUp = 1.f;
    const std::vector<int> chosen = selection_.Release();
    for (int slot : chosen) {
      if (pan) {
        if (ButtonScaler* tile = pan->TileAtSlot(slot)) {
          tile->OnEndDrag();
        }
      }
    }
    currentIndexes.clear();
    if (MainController* controller = MainController::instance) {
      controller->isDraggedStart = false;
      controller->activedImageLetters.clear();
    }
    const std::string word = textPreview ? textPreview->previewText : std::string();
    if (wordRegion) {
      wordRegion->CheckAnswer(word);
    }
  }
}

// Compares the slots chosen before with those chosen now and notifies the tiles that differ. Going
// from {0, 1, 2} to {0, 1} sends PointerExit() to the tile in slot 2 and nothing to the other two.
void LineDrawer::SyncTiles(const std::vector<int>& before) {
  if (!pan) {
    return;
  }
  const std::vector<int>& now = selection_.Chosen();
  MainController* controller = MainController::instance;
  if (controller) {
    // The controller's view of the drag: which tiles stand enlarged under the finger.
    controller->isDraggedStart = !now.empty();
    controller->activedImageLetters.clear();
    for (int slot : now) {
      if (ButtonScaler* tile = pan->TileAtSlot(slot)) {
        controller->activedImageLetters.push_back(&tile->node());
      }
    }
  }
  for (int slot : before) {
    if (std::find(now.begin(), now.end(), slot) == now.end()) {
      if (ButtonScaler* tile = pan->TileAtSlot(slot)) {
        tile->PointerExit();
      }
    }
  }
  for (int slot : now) {
    if (std::find(before.begin(), before.end(), slot) == before.end()) {
      if (ButtonScaler* tile = pan->TileAtSlot(slot)) {
        tile->PointerEnter();
      }
    }
  }
}

void LineDrawer::RebuildLine() {
  points = selection_.LinePoints(mousePoint);
  if (points.size() > 1 && isDragging) {
    // The sample count grows with the number of points, so a long line stays as smooth as a short
    // one: three points give 8 * (3 + 2) = 40 samples.
    const int count = 8 * (static_cast<int>(points.size()) + 2);
    positions = engine::catmullRomSample(points, count);
  } else {
    positions.clear();
  }
}

void LineDrawer::lateUpdate() {
  if (!lineRenderer) {
    return;
  }
  engine::Color c = textPreview ? textPreview->lineColor() : engine::Color{255, 150, 50, 255};
  if (onPointerUp) {
    // The colour is fetched afresh each frame, so the factor applies to the full alpha and does
    // not compound: at pointerUp 0.5 an alpha of 255 becomes 127.
    c.a = static_cast<unsigned char>(static_cast<float>(c.a) * pointerUp);
  }
  lineRenderer->color = c;
  lineRenderer->width = lineWidth;
  lineRenderer->points = positions;
}

}  // namespace quillo
