#include "text/text_fixer.hpp"

#include <spdlog/spdlog.h>

#include "text/shaper.hpp"
#include "text/utf8.hpp"

namespace quillo::text {

namespace {

bool isEdgeSpace(char32_t c) {
  return c == U' ' || c == U'\t';
}

std::u32string_view trimSpaces(std::u32string_view s) {
  while (!s.empty() && isEdgeSpace(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && isEdgeSpace(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

// Keeps the starts that can be cut at: strictly increasing, inside the line,
// beginning with 0.
std::vector<std::size_t> usableStarts(const std::vector<std::size_t>& starts, std::size_t length) {
  std::vector<std::size_t> usable{0};
  bool dropped = false;
  for (std::size_t start : starts) {
    if (start == 0 && usable.size() == 1) {
      continue;
    }
    if (start > usable.back() && start < length) {
      usable.push_back(start);
    } else {
      dropped = true;
    }
  }
  if (dropped) {
    spdlog::warn("text: TextFixer ignored line starts out of order or past the end of the line");
  }
  return usable;
}

}  // namespace

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(begin));
      break;
    }
    lines.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

std::string fixWrappedLines(std::span<const std::string> logical_lines,
                            const LineWrapper& wrap_line) {
  std::string result;
  bool first_line = true;
  auto emit = [&](std::u32string_view line) {
    if (!first_line) {
      result.push_back('\n');
    }
    first_line = false;
    for (char32_t c : line) {
      appendUtf8(result, c);
    }
  };

  for (const std::string& logical : logical_lines) {
    const std::u32string shaped = persianDisplayFix(std::u32string_view(toCodePoints(logical)));
    const std::u32string_view view(shaped);
    if (trimSpaces(view).empty()) {
      emit({});
      continue;
    }
    const std::vector<std::size_t> starts = usableStarts(wrap_line(toUtf8(view)), view.size());
    for (std::size_t k = starts.size(); k-- > 0;) {
      const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : view.size();
      const std::u32string_view piece = trimSpaces(view.substr(starts[k], end - starts[k]));
      if (!piece.empty()) {
        emit(piece);
      }
    }
  }
  return result;
}

std::string fixWrappedText(std::string_view enter_text, const LineWrapper& wrap_line) {
  const std::vector<std::string> lines = splitLines(enter_text);
  return fixWrappedLines(lines, wrap_line);
}

}  // namespace quillo::text
