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

  // The element breaks what it is given from the left, which for shaped
  // right-to-left text is the end of the sentence: left to itself it would put
  // the short remainder on the first line. So lines are filled in reading
  // order here, asking the element only whether a candidate still fits, and
  // its own breaks are used only for a single word wider than the element.
  auto emitElementBreaks = [&](std::u32string_view shaped) {
    const std::vector<std::size_t> starts = usableStarts(wrap_line(toUtf8(shaped)), shaped.size());
    for (std::size_t k = starts.size(); k-- > 0;) {
      const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : shaped.size();
      const std::u32string_view piece = trimSpaces(shaped.substr(starts[k], end - starts[k]));
      if (!piece.empty()) {
        emit(piece);
      }
    }
  };
  auto fits = [&](const std::u32string& shaped) {
    return usableStarts(wrap_line(toUtf8(shaped)), shaped.size()).size() <= 1;
  };

  for (const std::string& logical : logical_lines) {
    const std::u32string code_points = toCodePoints(logical);
    if (trimSpaces(code_points).empty()) {
      emit({});
      continue;
    }
    // Most lines fit as they are: one layout and done.
    const std::u32string whole = persianDisplayFix(std::u32string_view(code_points));
    if (fits(whole)) {
      emit(trimSpaces(whole));
      continue;
    }
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : code_points) {
      if (isEdgeSpace(c)) {
        if (!word.empty()) {
          words.push_back(std::move(word));
          word.clear();
        }
      } else {
        word.push_back(c);
      }
    }
    if (!word.empty()) {
      words.push_back(std::move(word));
    }

    std::u32string current;
    std::u32string current_shaped;
    for (const std::u32string& w : words) {
      std::u32string candidate = current.empty() ? w : current + U' ' + w;
      std::u32string candidate_shaped = persianDisplayFix(std::u32string_view(candidate));
      if (fits(candidate_shaped)) {
        current = std::move(candidate);
        current_shaped = std::move(candidate_shaped);
        continue;
      }
      if (!current.empty()) {
        emit(trimSpaces(current_shaped));
      }
      current = w;
      current_shaped = persianDisplayFix(std::u32string_view(current));
      if (!fits(current_shaped)) {
        emitElementBreaks(current_shaped);
        current.clear();
        current_shaped.clear();
      }
    }
    if (!current.empty()) {
      emit(trimSpaces(current_shaped));
    }
  }
  return result;
}

std::string fixWrappedText(std::string_view enter_text, const LineWrapper& wrap_line) {
  const std::vector<std::string> lines = splitLines(enter_text);
  return fixWrappedLines(lines, wrap_line);
}

}  // namespace quillo::text
