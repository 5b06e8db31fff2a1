#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"

namespace engine {

class Image;

// A tappable control. A tap (press and release on it without dragging) calls
// the click listeners while the button is interactable and no CanvasGroup above
// turns interaction off. While pressed it shrinks a little and tints its image;
// when not interactable the image shows the disabled tint. Its label for the
// headless driver is the logical text of its first Text below, unless set.
class Button : public Component {
 public:
  using ListenerId = std::uint64_t;

  Button() = default;
  explicit Button(std::function<void()> on_click) { addListener(std::move(on_click)); }

  // Adds a click listener; the id removes it again.
  ListenerId addListener(std::function<void()> fn);
  void removeListener(ListenerId id);
  void removeAllListeners();
  // Runs the click listeners as a tap would (when interactable).
  void click();

  void setInteractable(bool on) { interactable_ = on; }
  bool interactable() const { return interactable_; }
  // True when interactable here and in every CanvasGroup above.
  bool effectivelyInteractable() const;
  bool pressed() const { return pressed_; }

  void setLabel(std::string label) { label_ = std::move(label); }

  float pressedScale = 0.95f;
  Color pressedTint{200, 200, 200, 255};
  Color disabledTint{200, 200, 200, 128};
  // The image tinted for feedback; defaults to the Image on the same node.
  Image* targetImage = nullptr;

  void awake() override;
  void update() override;
  void onDisable() override;
  bool raycastTarget() const override;
  bool onPointerDown(const PointerEvent& e) override;
  bool onPointerUp(const PointerEvent& e) override;
  bool onPointerClick(const PointerEvent& e) override;
  bool isClickable() const override;
  std::string label() const override;

 private:
  void setPressed(bool on);
  void applyTint();

  struct Listener {
    ListenerId id;
    std::function<void()> fn;
  };
  std::vector<Listener> listeners_;
  ListenerId next_id_ = 1;
  bool interactable_ = true;
  bool pressed_ = false;
  Vec2 rest_scale_{1.f, 1.f};
  std::optional<std::string> label_;
};

}  // namespace engine
