#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/geometry.hpp"

namespace engine {
class Text;
}

namespace quillo {

class Shape;

// One letter square of the board. It starts hidden (an empty square); a found
// word reveals it with a letter that flies in from the preview, a hint reveals
// it on the spot. The letter is shown alone in its cell, in its own standalone
// form, as Persian crosswords print it.
class Cell : public engine::Component {
 public:
  enum class Look { Hidden, Hinted, Shown };

  // The cell's one character (logical).
  std::string letter;
  bool isShown = false;

  // The square and the letter, set by the template.
  Shape* cellImage = nullptr;
  engine::Text* letterText = nullptr;

  // Colours of the hidden square, of a revealed one, and of one revealed by a hint.
  engine::Color invisibleColor{255, 255, 255, 70};
  engine::Color visibleColor{255, 176, 59, 255};
  engine::Color visibleBottomColor{242, 133, 36, 255};
  engine::Color hintColor{120, 205, 255, 255};
  engine::Color hintBottomColor{70, 160, 235, 255};
  engine::Color defultColor{255, 176, 59, 255};
  engine::Color letterColor{70, 38, 12, 255};

  // The letter's local scale before an animation.
  engine::Vec2 originLetterScale{1.f, 1.f};

  void start() override;

  // Shows the letter at once (restored progress).
  void ShowRestored();
  // Flies the letter in from the preview, then shows the revealed square.
  void Animate();
  // Reveals the letter at once with the hint look and the hint strike.
  void ShowHint();
  // Gives a revealed square its default tint again.
  void WordChangeCellToDefult();

  Look look() const { return look_; }
  void SetLook(Look look);

 private:
  void ShowLetter();
  void Land();

  Look look_ = Look::Hidden;
};

}  // namespace quillo
