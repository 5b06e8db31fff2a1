#include "framework/persian_label.hpp"

#include <string>
#include <vector>

#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "text/shaper.hpp"
#include "text/text_fixer.hpp"

namespace quillo {
namespace {

std::vector<std::string> splitWords(std::string_view line) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) {
      end = line.size();
    }
    if (end > start) {
      words.emplace_back(line.substr(start, end - start));
    }
    start = end + 1;
  }
  return words;
}

}  // namespace

void setPersianText(engine::Text& text, std::string_view logical) {
  if (!text.wrap()) {
    text.setText(text::persianDisplayFix(logical), std::string(logical));
    return;
  }
  // Lines are broken in reading order, so the first line of a paragraph is
  // the full one and the short remainder comes last, as a reader expects;
  // each line is then shaped on its own.
  float width = text.node().layoutRect().w;
  text.setWrap(false);
  auto fits = [&](const std::string& line) {
    text.setText(text::persianDisplayFix(line));
    text.forceLayout();
    return text.preferredWidth() <= width;
  };
  std::string shaped;
  bool first_line = true;
  auto emit = [&](const std::string& line) {
    if (!first_line) {
      shaped += '\n';
    }
    first_line = false;
    shaped += text::persianDisplayFix(line);
  };
  for (const std::string& paragraph : text::splitLines(logical)) {
    std::string line;
    for (const std::string& word : splitWords(paragraph)) {
      std::string candidate = line.empty() ? word : line + " " + word;
      if (line.empty() || fits(candidate)) {
        line = std::move(candidate);
      } else {
        emit(line);
        line = word;
      }
    }
    emit(line);
  }
  // Wrapping stays on for a single word wider than the element.
  text.setWrap(true);
  text.setText(shaped, std::string(logical));
}

}  // namespace quillo
