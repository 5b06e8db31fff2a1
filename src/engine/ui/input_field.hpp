#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"

namespace engine {

class Text;

// A one-line text box. A tap focuses it and starts the platform's text input
// (keyboard, IME, Persian layouts); typed text arrives through Input each frame,
// Backspace deletes the last code point, Enter or a tap elsewhere ends editing.
// The field keeps the logical text; what its Text shows goes through the
// display transform the game sets (for Persian: the shaper), and the
// placeholder is shown while the text is empty. A character limit counts code
// points.
class InputField : public Component {
 public:
  using ListenerId = std::uint64_t;
  using DisplayTransform = std::function<std::string(const std::string& logical)>;

  InputField() = default;
  InputField(Text& text_component, Text* placeholder_text = nullptr)
      : textComponent(&text_component), placeholder(placeholder_text) {}

  // The texts it drives (not owned; children of the field).
  Text* textComponent = nullptr;
  Text* placeholder = nullptr;
  // Maximum code points; 0 for no limit.
  int characterLimit = 0;
  // A password box: shows and labels one dot per code point, so the typed text
  // never reaches the screen, the driver's snapshot or a screenshot.
  bool masked = false;
  Color caretColor{40, 40, 40, 255};
  float caretWidth = 4.f;

  // Sets the logical text (cut to the limit); listeners hear of a change.
  void setText(std::string logical);
  // Same without telling the listeners.
  void setTextWithoutNotify(std::string logical);
  const std::string& text() const { return text_; }
  void setDisplayTransform(DisplayTransform fn);

  void focus();
  void unfocus();
  bool focused() const { return focused_; }
  void setInteractable(bool on);
  bool interactable() const { return interactable_; }

  // Called with the logical text after each change.
  ListenerId addValueChangedListener(std::function<void(const std::string&)> fn);
  // Called with the logical text when editing ends.
  ListenerId addEndEditListener(std::function<void(const std::string&)> fn);
  void removeListener(ListenerId id);

  void awake() override;
  void update() override;
  void onDisable() override;
  void render(RenderContext& ctx, const DrawInfo& info) const override;
  bool raycastTarget() const override;
  bool onPointerDown(const PointerEvent& e) override;
  bool onPointerClick(const PointerEvent& e) override;
  bool isClickable() const override;
  std::string label() const override;

 private:
  struct Listener {
    ListenerId id;
    bool end_edit;
    std::function<void(const std::string&)> fn;
  };
  void refresh();
  std::string maskedText() const;
  void changed();
  void endEdit();
  bool effectivelyInteractable() const;
  bool caretAtLeft() const;

  std::string text_;
  DisplayTransform display_;
  bool focused_ = false;
  bool interactable_ = true;
  double focus_time_ = 0.0;
  std::vector<Listener> listeners_;
  ListenerId next_id_ = 1;
};

}  // namespace engine
