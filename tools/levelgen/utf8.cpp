#include "utf8.hpp"

#include "text/utf8.hpp"

namespace quillo::levelgen {

// The tool refuses any invalid byte rather than replacing it: a word list with
// broken bytes must not turn into words with U+FFFD in them.
std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
  text::Utf8Decoded decoded = text::decodeUtf8(bytes);
  if (decoded.invalid_sequences > 0) {
    return std::nullopt;
  }
  return std::move(decoded.code_points);
}

std::string encodeUtf8(std::u32string_view code_points) {
  return text::toUtf8(code_points);
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) {
    return {};
  }
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

bool endsWith(const std::u32string& w, const std::u32string& end) {
  return w.size() > end.size() && w.compare(w.size() - end.size(), end.size(), end) == 0;
}

}  // namespace quillo::levelgen
