#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillo::levelgen {

// Decodes UTF-8 into code points (through the text layer); nothing when the
// bytes are not valid UTF-8.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

// Encodes code points as UTF-8.
std::string encodeUtf8(std::u32string_view text);

// A line of a word list without the ASCII white space around it.
std::string trim(const std::string& s);

// True when w ends with `end` and is longer than it (a stem is left).
bool endsWith(const std::u32string& w, const std::u32string& end);

}  // namespace quillo::levelgen
