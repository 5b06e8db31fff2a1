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
// the sentence: the wrapped lines come out last first. This re-orders them.
//
// For each logical line: give it the Persian display fix, let `wrap_line` lay it
// out, cut the shaped line at the returned starts, and keep the pieces from the
// last to the first, each piece trimmed of the spaces at its ends. The result
// holds those pieces joined by '\n' (no line feed after the last), ready to be
// put into the same text element. A source line may wrap into any number of
// lines; all of them are kept. An empty or blank source line stays as an empty
// line, so paragraph breaks survive. Starts that are out of range or out of
// order are dropped with a log line.
//
// The TextFixer component (on a Text element, `EnterText` its logical text)
// calls fixWrappedText when it is enabled in the "Lexora" scene, puts the result
// into its element and waits to the end of the frame.
std::string fixWrappedLines(std::span<const std::string> logical_lines,
                            const LineWrapper& wrap_line);

// Splits `enter_text` at line feeds and runs fixWrappedLines on the parts.
std::string fixWrappedText(std::string_view enter_text, const LineWrapper& wrap_line);

// Returns text split at '\n' ("a\n\nb" gives "a", "", "b"; "" gives one empty line).
std::vector<std::string> splitLines(std::string_view text);

}  // namespace quillo::text
