#include "text/text_fixer_component.hpp"

#include <spdlog/spdlog.h>

#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "text/text_fixer.hpp"

namespace quillo::text {

engine::Text* TextFixer::element() {
  auto* text = node().getComponent<engine::Text>();
  if (!text) {
    spdlog::warn("text: TextFixer on {} has no Text element", node().path());
  }
  return text;
}

void TextFixer::StartFix() {
  engine::Text* text = element();
  if (!text) {
    return;
  }
  // Measuring depends on the element breaking lines, so wrapping goes on before the first
  // candidate.
  text->setWrap(true);
  std::string shaped = fixWrappedText(EnterText, [text](std::string_view line) {
    text->setText(std::string(line));
    text->forceLayout();
    std::vector<std::size_t> starts;
    for (int s : text->lineStartIndexes()) {
      starts.push_back(static_cast<std::size_t>(s));
    }
    return starts;
  });
  // Replaces the last measured candidate, which the wrapper above left in the element.
  text->setText(shaped, EnterText);
  text->forceLayout();
}

void TextFixer::onEnable() {
  if (fixOnEnable) {
    StartFix();
  }
}

bool TextFontFixerComponent::FixTextFont(char32_t letter) {
  std::optional<engine::Vec2> pos = table_.FixTextFont(letter);
  if (!pos) {
    return false;
  }
  node().rect.anchoredPosition = *pos;
  return true;
}

}  // namespace quillo::text
