#pragma once

#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"
#include "engine/tween.hpp"

namespace engine {
class Node;
class Text;
class CanvasGroup;
}  // namespace engine

namespace quillo {

class Shape;

// The panel above the wheel that shows the word being spelled, shaped and
// joined as Persian is written, on a background that grows with the word and
// whose tint (and the drag line's) tells the player how the word fared.
class TextPreview : public engine::Component {
 public:
  static inline TextPreview* instance = nullptr;

  // Set by the scene.
  engine::Node* content = nullptr;
  Shape* background = nullptr;
  engine::Text* text = nullptr;
  engine::CanvasGroup* group = nullptr;

  // The wheel's letters in slot order (set by the wheel) and the word so far.
  std::string word;
  std::string previewText;

  engine::Color answerColor{88, 196, 112, 255};
  engine::Color validColor{88, 196, 112, 255};
  engine::Color wrongColor{226, 84, 84, 255};
  engine::Color existColor{240, 180, 60, 255};
  engine::Color defaultColor{255, 255, 255, 235};
  engine::Color textDefaultColor{62, 40, 110, 255};
  engine::Color textOnColor{255, 255, 255, 255};
  engine::Color lineDefaultColor{255, 150, 50, 255};
  engine::Color lineValidColor{110, 220, 130, 255};
  engine::Color lineWrongColor{240, 100, 100, 255};
  engine::Color lineExistColor{250, 200, 80, 255};
  // Space around the word on the background, in the panel's units.
  float padding = 50.f;
  float minWidth = 120.f;
  double fadeOutSec = 2.7;
  // Clip k - 1 plays when the selection reaches k letters (assets/sounds
  // connect_1 … connect_8, a pluck climbing one step per letter).
  std::vector<std::string> connectClips{"connect_1", "connect_2", "connect_3", "connect_4",
                                        "connect_5", "connect_6", "connect_7", "connect_8"};

  void awake() override;
  void onDestroy() override;

  // Shows the letters of `word` at the chosen slots, in the order chosen.
  void SetIndexes(const std::vector<int>& slots);
  // Shows the panel, but only with something to show.
  void SetActive(bool on);
  // Plays the connect clip for a selection of `letters` letters, if there is one.
  void PlayConnectClip(int letters);
  void FadeIn();
  void FadeOut();
  void SetAnswerColor();
  void SetValidColor();
  void SetWrongColor();
  void SetExistColor();
  void SetDefaultColor();

  // The line's tint of the current state.
  engine::Color lineColor() const { return line_color_; }
  // Where flying letters start: the preview text's centre on the canvas.
  engine::Vec2 FlyStart() const;
  // The preview letters' size on the canvas (font size times scale).
  float TextCanvasSize() const;

 private:
  void Tint(engine::Color background, engine::Color line, bool light_text);

  engine::Color line_color_ = lineDefaultColor;
  engine::Tween fade_;
};

}  // namespace quillo
