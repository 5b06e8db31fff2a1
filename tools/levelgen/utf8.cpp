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

}  // namespace quillo::levelgen
