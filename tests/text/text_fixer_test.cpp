#include "text/text_fixer.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "text/shaper.hpp"
#include "text/utf8.hpp"

namespace quillo::text {
namespace {

// Wraps like a text element: fills each line from the left of the visual
// string with whole words, at most `max_chars` characters not counting the
// spaces at a break, the next line starting after those spaces.
LineWrapper greedyWrap(std::size_t max_chars, std::vector<std::string>* seen = nullptr) {
  return [max_chars, seen](std::string_view shaped) {
    if (seen != nullptr) {
      seen->emplace_back(shaped);
    }
    const std::u32string cps = toCodePoints(shaped);
    std::vector<std::size_t> starts{0};
    std::size_t width = 0;
    std::size_t i = 0;
    while (i < cps.size()) {
      std::size_t word_end = i;
      while (word_end < cps.size() && cps[word_end] != U' ') {
        ++word_end;
      }
      std::size_t token_end = word_end;
      while (token_end < cps.size() && cps[token_end] == U' ') {
        ++token_end;
      }
      if (width > 0 && width + (word_end - i) > max_chars) {
        starts.push_back(i);
        width = 0;
      }
      width += token_end - i;
      i = token_end;
    }
    return starts;
  };
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += (i ? "\n" : "") + lines[i];
  }
  return out;
}

TEST(TextFixer, WrappedLineComesOutInReadingOrderBetweenItsNeighbours) {
  // The middle line shapes to 13 characters and wraps into two at 8: the first
  // part is filled in reading order, the short rest comes last.
  const std::string enter_text = "سلام\nیک دو سه چهار\nخداحافظ";
  const std::string expected = joinLines({persianDisplayFix("سلام"), persianDisplayFix("یک دو سه"),
                                          persianDisplayFix("چهار"), persianDisplayFix("خداحافظ")});
  EXPECT_EQ(fixWrappedText(enter_text, greedyWrap(8)), expected);
}

TEST(TextFixer, KeepsEveryWrappedLineBeyondThirty) {
  std::vector<std::string> words;
  std::string line;
  for (int i = 0; i < 35; ++i) {
    words.push_back("کلمه" + std::to_string(i));
    line += (i ? " " : "") + words.back();
  }
  std::vector<std::string> expected;
  for (const auto& word : words) {
    expected.push_back(persianDisplayFix(word));
  }
  // Each word is at most 6 characters, so every word gets a line of its own.
  EXPECT_EQ(fixWrappedText(line, greedyWrap(6)), joinLines(expected));
}

TEST(TextFixer, LinesThatFitAreOnlyShaped) {
  std::vector<std::string> seen;
  const std::vector<std::string> lines = {"سطح 12", "Game Over", "من"};
  EXPECT_EQ(fixWrappedLines(lines, greedyWrap(100, &seen)),
            joinLines({persianDisplayFix("سطح 12"), "Game Over", persianDisplayFix("من")}));
  // The element lays out each shaped line once, in order.
  ASSERT_EQ(seen.size(), 3U);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(seen[i], persianDisplayFix(lines[i]));
  }
}

TEST(TextFixer, EmptyAndBlankLinesStayAsEmptyLines) {
  struct Case {
    const char* name;
    const char* enter_text;
    std::string expected;
  } cases[] = {
      {"empty text", "", ""},
      {"blank text", "   ", ""},
      {"paragraph break", "سلام\n\nمن",
       persianDisplayFix("سلام") + "\n\n" + persianDisplayFix("من")},
      {"trailing line feed", "من\n", persianDisplayFix("من") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fixWrappedText(c.enter_text, greedyWrap(8)), c.expected);
  }
}

TEST(TextFixer, IgnoresLineStartsItCannotCutAt) {
  testsupport::LogCapture log;
  // "یک دو سه" shapes to 8 characters; only the start at 3 is usable.
  const LineWrapper bad = [](std::string_view) { return std::vector<std::size_t>{0, 99, 3, 2}; };
  const LineWrapper good = [](std::string_view) { return std::vector<std::size_t>{0, 3}; };
  EXPECT_EQ(fixWrappedText("یک دو سه", bad), fixWrappedText("یک دو سه", good));
  EXPECT_TRUE(log.contains("text: TextFixer ignored line starts out of order or past the end"));

  const LineWrapper none = [](std::string_view) { return std::vector<std::size_t>{}; };
  EXPECT_EQ(fixWrappedText("یک دو سه", none), persianDisplayFix("یک دو سه"));
}

TEST(TextFixer, SplitLinesKeepsEmptyParts) {
  EXPECT_EQ(splitLines(""), std::vector<std::string>{""});
  EXPECT_EQ(splitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(splitLines("a\n"), (std::vector<std::string>{"a", ""}));
}

}  // namespace
}  // namespace quillo::text
