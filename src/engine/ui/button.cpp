/*
 * Turns pointer events into listener calls and shows the button's state through scale and tint. A
 * click runs the listeners only if the button and the groups above it allow interaction. Presses
 * and releases go through setPressed, which keeps pressed_, the node's scale and the tint in step.
 * update checks again each frame, because a group above can change without telling the button.
 */
#include "engine/ui/button.hpp"

#include "engine/node.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace engine {

Button::ListenerId Button::addListener(std::function<void()> fn) {
  ListenerId id = next_id_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

void Button::removeListener(ListenerId id) {
  // Ids count up and are not reused, so an old id removes nothing.
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::removeAllListeners() {
  listeners_.clear();
}

void Button::click() {
  if (!effectivelyInteractable()) {
    return;
  }
  // A listener may add or remove listeners, or destroy the button's scene.
  auto snapshot = listeners_;
  // Uses only the copy, so a listener removed by an earlier one still runs in this click, and one
  // added waits for the next.
  for (auto& l : snapshot) {
    if (l.fn) {
      l.fn();
    }
  }
}

bool Button::effectivelyInteractable() const {
  return interactable_ && CanvasGroup::interactableAt(node());
}

void Button::awake() {
  if (!targetImage) {
    targetImage = node().getComponent<Image>();
  }
  applyTint();
}

void Button::update() {
  if (!targetImage) {
    // An image added after the button joined a live scene.
    targetImage = node().getComponent<Image>();
  }
  if (pressed_ && !effectivelyInteractable()) {
    setPressed(false);
  }
  applyTint();
}

void Button::onDisable() {
  // Without this a button disabled while held would stay shrunk.
  setPressed(false);
}

bool Button::raycastTarget() const {
  return CanvasGroup::raycastsAllowedAt(node());
}

bool Button::onPointerDown(const PointerEvent& /*e*/) {
  if (!effectivelyInteractable()) {
    return false;
  }
  setPressed(true);
  return true;
}

bool Button::onPointerUp(const PointerEvent& /*e*/) {
  // Releases even when interaction was turned off during the press.
  setPressed(false);
  return true;
}

bool Button::onPointerClick(const PointerEvent& /*e*/) {
  if (!effectivelyInteractable()) {
    return false;
  }
  click();
  return true;
}

bool Button::isClickable() const {
  return isActiveAndEnabled() && effectivelyInteractable() &&
         CanvasGroup::raycastsAllowedAt(node());
}

std::string Button::label() const {
  if (label_) {
    return *label_;
  }
  if (auto* t = node().getComponentInChildren<Text>()) {
    return t->logicalText();
  }
  return {};
}

void Button::setPressed(bool on) {
  // A repeated press must stop here: it would save the shrunk scale, say 0.95, as the rest scale,
  // and the release would no longer return to 1.
  if (on == pressed_) {
    return;
  }
  pressed_ = on;
  if (on) {
    rest_scale_ = node().rect.localScale;
    node().rect.localScale = rest_scale_ * pressedScale;
  } else {
    node().rect.localScale = rest_scale_;
  }
  applyTint();
}

void Button::applyTint() {
  if (!targetImage) {
    return;
  }
  if (!effectivelyInteractable()) {
    targetImage->tint = disabledTint;
  } else if (pressed_) {
    targetImage->tint = pressedTint;
  } else {
    targetImage->tint = Color{};
  }
}

}  // namespace engine
