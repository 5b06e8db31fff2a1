#pragma once

#include <string>
#include <vector>

#include "engine/geometry.hpp"

namespace engine {

// What a pointer handler is told. Positions are canvas coordinates.
struct PointerEvent {
  Vec2 position;
  Vec2 pressPosition;
  Vec2 delta;
};

// Pointer (mouse and touch are one pointer), keys and typed text. The window's
// events and the headless driver both feed the queue; the engine dispatches
// the queue at the start of each frame, one event after another, and keeps
// per-frame state that components can poll in update().
class Input {
 public:
  enum class Kind { PointerDown, PointerMove, PointerUp, Back, Key, Text };
  struct RawEvent {
    Kind kind;
    Vec2 position;
    int key = 0;
    std::string text;
  };

  // Feeding.
  void pointerDown(Vec2 canvas) { queue_.push_back({Kind::PointerDown, canvas, 0, {}}); }
  void pointerMove(Vec2 canvas) { queue_.push_back({Kind::PointerMove, canvas, 0, {}}); }
  void pointerUp(Vec2 canvas) { queue_.push_back({Kind::PointerUp, canvas, 0, {}}); }
  void back() { queue_.push_back({Kind::Back, {}, 0, {}}); }
  void key(int keycode) { queue_.push_back({Kind::Key, {}, keycode, {}}); }
  void text(std::string utf8) { queue_.push_back({Kind::Text, {}, 0, std::move(utf8)}); }

  // Polling (valid during the frame's update phase).
  bool pointerHeld() const { return held_; }
  Vec2 pointerPosition() const { return position_; }
  bool pointerPressedThisFrame() const { return pressed_; }
  bool pointerReleasedThisFrame() const { return released_; }
  bool backPressed() const { return back_; }
  bool keyPressed(int keycode) const;
  const std::string& typedText() const { return typed_; }

  // Engine internals.
  std::vector<RawEvent> takeQueue();
  void beginFrame();
  void record(const RawEvent& e);
  bool hasQueued() const { return !queue_.empty(); }

 private:
  std::vector<RawEvent> queue_;
  bool held_ = false;
  bool pressed_ = false;
  bool released_ = false;
  bool back_ = false;
  Vec2 position_;
  std::vector<int> keys_;
  std::string typed_;
};

}  // namespace engine
