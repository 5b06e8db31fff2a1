#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"

namespace engine {

// An on/off switch: a tap flips isOn and tells the listeners; the checkmark
// node is shown while on. Like Button it respects CanvasGroup interaction and
// reports the logical text of its first Text below as its label.
class Toggle : public Component {
 public:
  using ListenerId = std::uint64_t;

  Toggle() = default;
  explicit Toggle(bool on) : is_on_(on) {}

  bool isOn() const { return is_on_; }
  // Sets the state; listeners hear of a change only when notify is true.
  void setIsOn(bool on, bool notify = true);
  ListenerId addListener(std::function<void(bool)> fn);
  void removeListener(ListenerId id);

  void setInteractable(bool on) { interactable_ = on; }
  bool interactable() const { return interactable_; }
  bool effectivelyInteractable() const;
  void setLabel(std::string label) { label_ = std::move(label); }

  // Shown while on (not owned).
  Node* checkmark = nullptr;

  void awake() override;
  bool raycastTarget() const override;
  bool onPointerDown(const PointerEvent& e) override;
  bool onPointerClick(const PointerEvent& e) override;
  bool isClickable() const override;
  std::string label() const override;

 private:
  void showState();

  struct Listener {
    ListenerId id;
    std::function<void(bool)> fn;
  };
  bool is_on_ = false;
  bool interactable_ = true;
  std::vector<Listener> listeners_;
  ListenerId next_id_ = 1;
  std::optional<std::string> label_;
};

}  // namespace engine
