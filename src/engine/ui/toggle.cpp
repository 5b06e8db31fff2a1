/*
 * Keeps an on/off state, mirrors it onto the checkmark node and reports changes to listeners. A
 * click has to pass the interaction check and then goes through setIsOn(), which updates the
 * checkmark before it calls a listener. The label is the explicit string if one was set, else the
 * logical text of a Text found below the node.
 */
#include "engine/ui/toggle.hpp"

#include "engine/node.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"

namespace engine {

void Toggle::setIsOn(bool on, bool notify) {
  if (on == is_on_) {
    return;
  }
  is_on_ = on;
  showState();
  if (notify) {
    // Loops over a copy, so a listener may add or remove listeners meanwhile; one removed during
    // the loop still hears this change.
    auto snapshot = listeners_;
    for (auto& l : snapshot) {
      l.fn(is_on_);
    }
  }
}

Toggle::ListenerId Toggle::addListener(std::function<void(bool)> fn) {
  ListenerId id = next_id_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

void Toggle::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

bool Toggle::effectivelyInteractable() const {
  return interactable_ && CanvasGroup::interactableAt(node());
}

void Toggle::awake() {
  showState();
}

void Toggle::showState() {
  if (checkmark && checkmark->activeSelf() != is_on_) {
    checkmark->setActive(is_on_);
  }
}

bool Toggle::raycastTarget() const {
  return CanvasGroup::raycastsAllowedAt(node());
}

bool Toggle::onPointerDown(const PointerEvent& /*e*/) {
  return effectivelyInteractable();
}

bool Toggle::onPointerClick(const PointerEvent& /*e*/) {
  if (!effectivelyInteractable()) {
    return false;
  }
  setIsOn(!is_on_);
  return true;
}

bool Toggle::isClickable() const {
  return isActiveAndEnabled() && effectivelyInteractable() &&
         CanvasGroup::raycastsAllowedAt(node());
}

std::string Toggle::label() const {
  if (label_) {
    return *label_;
  }
  if (auto* t = node().getComponentInChildren<Text>()) {
    return t->logicalText();
  }
  return {};
}

}  // namespace engine
