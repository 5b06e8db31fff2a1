#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::text {

// Lays out one shaped line in the text element that will show it and returns
// where each wrapped line starts, as code-point indexes into `shaped_line`,
// the first being 0. The TextFixer component does it by putting the line into
// its Text element, forcing the canvas layout and reading the element's line
// starts.
using LineWrapper = std::function<std::vector<std::size_t>(std::string_view shaped_line)>;

// Shaped text must be wrapped after shaping, and a text element wraps the
// visual string from its left end, which for right-to-left text is the end of
// the sentence: left to itself it shows the wrapped lines last first, and the
// short remainder on top. This breaks lines itself instead.
//
// For each logical line: if its Persian display fix fits (`wrap_line` gives one
// line), it is kept whole; otherwise words are added in reading order while the
// shaped candidate still fits, so each line is filled and the short remainder
// comes last. A single word wider than the element is cut where the element
// cuts it, the pieces kept in reading order. The result holds the shaped lines
// joined by '\n' (no line feed after the last), ready for the same element. A
// source line may wrap into any number of lines; all are kept. An empty or
// blank source line stays as an empty line, so paragraph breaks survive.
// Starts that are out of range or out of order are dropped with a log line.
//
// The TextFixer component (text_fixer_component.hpp) runs it for its element.
std::string fixWrappedLines(std::span<const std::string> logical_lines,
                            const LineWrapper& wrap_line);

// Splits `enter_text` at line feeds and runs fixWrappedLines on the parts.
std::string fixWrappedText(std::string_view enter_text, const LineWrapper& wrap_line);

// Returns text split at '\n' ("a\n\nb" gives "a", "", "b"; "" gives one empty line).
std::vector<std::string> splitLines(std::string_view text);

}  // namespace quillo::text
