#pragma once

#include <optional>
#include <string>

#include "engine/component.hpp"
#include "text/text_font_fixer.hpp"

namespace engine {
class Text;
}

namespace quillo::text {

// Shows a multi-line Persian text in the Text element of its node: each source
// line of `EnterText` is shaped and wrapped in reading order (fixWrappedText).
// Set `EnterText` and call StartFix(); with `fixOnEnable` the fix also runs
// whenever the component is enabled (for a panel filled before it shows).
class TextFixer final : public engine::Component {
 public:
  std::string EnterText;
  bool fixOnEnable = false;

  // Shapes and wraps EnterText into the element now.
  void StartFix();
  void onEnable() override;

 private:
  engine::Text* element();
};

// Moves a letter tile's text to the position its font needs for that letter
// (see TextFontFixer), leaving it where it is for other letters.
class TextFontFixerComponent final : public engine::Component {
 public:
  explicit TextFontFixerComponent(TextFontFixer table) : table_(std::move(table)) {}

  // Moves the node for `letter`; returns true when it was moved.
  bool FixTextFont(char32_t letter);

 private:
  TextFontFixer table_;
};

}  // namespace quillo::text
