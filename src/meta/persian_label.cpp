/*
 * Shows logical-order Persian text in display form; wrapped text is laid out first to learn where
 * its lines break.
 */
#include "meta/persian_label.hpp"

#include <string>
#include <vector>

#include "engine/ui/text.hpp"
#include "text/shaper.hpp"
#include "text/text_fixer.hpp"

namespace quillo {

void setPersianText(engine::Text& text, std::string_view logical) {
  if (!text.wrap()) {
    text.setText(text::persianDisplayFix(logical), std::string(logical));
    return;
  }
  std::string shaped = text::fixWrappedText(logical, [&text](std::string_view line) {
    text.setText(std::string(line));
    // The line starts describe the new text only after this layout. Each probe overwrites the
    // label, so the last setText must follow.
    text.forceLayout();
    std::vector<std::size_t> starts;
    for (int s : text.lineStartIndexes()) {
      starts.push_back(static_cast<std::size_t>(s));
    }
    return starts;
  });
  text.setText(shaped, std::string(logical));
}

}  // namespace quillo
