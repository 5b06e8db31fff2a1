#include "puzzle/text_preview.hpp"

#include <algorithm>

#include "engine/node.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/text.hpp"
#include "framework/sound.hpp"
#include "levels/game_level.hpp"
#include "puzzle/shape.hpp"
#include "text/shaper.hpp"

namespace quillo {

void TextPreview::awake() {
  instance = this;
  line_color_ = lineDefaultColor;
  Tint(defaultColor, lineDefaultColor, false);
  if (content) {
    content->setActive(false);
  }
}

void TextPreview::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void TextPreview::SetIndexes(const std::vector<int>& slots) {
  const std::vector<std::string> letters = SplitCharacters(word);
  previewText.clear();
  for (int p : slots) {
    if (p >= 0 && static_cast<std::size_t>(p) < letters.size()) {
      previewText += letters[static_cast<std::size_t>(p)];
    }
  }
  if (text) {
    text->setText(text::persianDisplayFix(previewText), previewText);
    if (background) {
      text->forceLayout();
      const float width = std::max(minWidth, text->preferredWidth() + padding);
      background->node().rect.sizeDelta.x = width;
    }
  }
  if (!slots.empty()) {
    PlayConnectClip(static_cast<int>(slots.size()));
  }
}

void TextPreview::PlayConnectClip(int letters) {
  const auto k = static_cast<std::size_t>(letters);
  // A zero or negative count is ruled out before k - 1 is used as an index; a ninth letter has no
  // clip and stays silent.
  if (letters > 0 && k <= connectClips.size() && Sound::instance) {
    Sound::instance->Play(connectClips[k - 1]);
  }
}

void TextPreview::SetActive(bool on) {
  if (!content) {
    return;
  }
  const bool has_text = text && !text->text().empty();
  content->setActive(on && has_text && !previewText.empty());
}

void TextPreview::FadeIn() {
  fade_.cancel();
  SetDefaultColor();
  if (group) {
    group->alpha = 1.f;
  }
}

void TextPreview::FadeOut() {
  fade_.cancel();
  if (!group || !node().isLive()) {
    previewText.clear();
    return;
  }
  fade_ = engine::Tweener::of(node())
              .value(1.f, 0.f, fadeOutSec, [this](float a) { group->alpha = a; })
              .onComplete([this] { previewText.clear(); });
}

void TextPreview::Tint(engine::Color back, engine::Color line, bool light_text) {
  if (background) {
    background->color = back;
  }
  if (text) {
    text->color = light_text ? textOnColor : textDefaultColor;
  }
  line_color_ = line;
}

void TextPreview::SetAnswerColor() {
  Tint(answerColor, lineValidColor, true);
}
void TextPreview::SetValidColor() {
  Tint(validColor, lineValidColor, true);
}

void TextPreview::SetWrongColor() {
  Tint(wrongColor, lineWrongColor, true);
  if (!previewText.empty()) {
    Sound::Effect(Sound::Others::unComplete);
  }
}

void TextPreview::SetExistColor() {
  Tint(existColor, lineExistColor, true);
}
void TextPreview::SetDefaultColor() {
  Tint(defaultColor, lineDefaultColor, false);
}

engine::Vec2 TextPreview::FlyStart() const {
  if (text) {
    return text->node().worldRect().center();
  }
  return node().worldPosition();
}

float TextPreview::TextCanvasSize() const {
  if (!text) {
    return 60.f;
  }
  return static_cast<float>(text->fontSize()) * text->node().worldTransform().scaleY();
}

}  // namespace quillo
