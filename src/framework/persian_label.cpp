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

// The logical text broken into lines in reading order at the text's current
// size: the first line of a paragraph is the full one, the short remainder
// comes last; each line is shaped on its own. `text` must not wrap and must
// sit in a box that holds any line.
std::string breakLines(engine::Text& text, std::string_view logical, float width) {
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
  return shaped;
}

}  // namespace

void setPersianText(engine::Text& text, std::string_view logical) {
  if (!text.wrap()) {
    text.setSizeCap(0);
    text.setText(text::persianDisplayFix(logical), std::string(logical));
    return;
  }
  // The lines are broken here, in reading order, for one size: the largest
  // the text may take whose lines fit the box's height. The text is capped
  // there, so that no larger size breaks the lines again in display order.
  const engine::Rect rect = text.node().layoutRect();
  engine::Vec2& box = text.node().rect.sizeDelta;
  const engine::Vec2 kept_box = box;
  text.setSizeCap(0);
  const int ceiling = text.ceilingSize();
  const int smallest = std::min(
      ceiling, text.bestFit() ? std::min(text.bestFitMin(), text.fontSize()) : text.fontSize());
  text.setWrap(false);
  // Measured in a box that holds any line, so no size search shrinks them.
  box = {kept_box.x + 100000.f, kept_box.y + 100000.f};
  auto breakAt = [&](int size, float& height) {
    text.setSizeCap(size);
    std::string shaped = breakLines(text, logical, rect.w);
    text.setText(shaped);
    text.forceLayout();
    height = text.preferredHeight();
    return shaped;
  };
  float height = 0.f;
  std::string best = breakAt(ceiling, height);
  int chosen = ceiling;
  if (height > rect.h + 1.5f && smallest < ceiling) {
    // The largest size in [smallest, ceiling) whose lines fit; the smallest when none does.
    int lo = smallest;
    int hi = ceiling - 1;
    chosen = smallest;
    best.clear();
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      std::string shaped = breakAt(mid, height);
      if (height <= rect.h + 1.5f) {
        chosen = mid;
        best = std::move(shaped);
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    if (best.empty()) {
      best = breakAt(smallest, height);
    }
  }
  box = kept_box;
  text.setSizeCap(chosen);
  // Wrapping stays on for a single word wider than the element.
  text.setWrap(true);
  text.setText(best, std::string(logical));
}

}  // namespace quillo
