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

std::string joinWords(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) {
      out += ' ';
    }
    out += w;
  }
  return out;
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
  // Measured at the size the text is drawn at: a line that only fitted once
  // shrunk would be wrapped again when drawn, in visual order, which puts the
  // first word of the sentence alone on the last line.
  auto fits = [&](const std::string& line) {
    return text.lineWidthAtFullSize(text::persianDisplayFix(line)) <= width;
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
    std::vector<std::vector<std::string>> lines(1);
    for (const std::string& word : splitWords(paragraph)) {
      std::vector<std::string>& line = lines.back();
      if (line.empty() || fits(joinWords(line) + " " + word)) {
        line.push_back(word);
      } else {
        lines.push_back({word});
      }
    }
    // A last line of one word looks dropped: it takes a word from the line
    // above when the two still fit.
    if (lines.size() >= 2 && lines.back().size() == 1 && lines[lines.size() - 2].size() >= 3) {
      std::vector<std::string>& above = lines[lines.size() - 2];
      std::vector<std::string> last{above.back(), lines.back().front()};
      if (fits(joinWords(last))) {
        above.pop_back();
        lines.back() = std::move(last);
      }
    }
    for (const auto& line : lines) {
      emit(joinWords(line));
    }
  }
  // Wrapping stays on for a single word wider than the element.
  text.setWrap(true);
  text.setText(shaped, std::string(logical));
}

}  // namespace quillo
