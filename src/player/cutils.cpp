/*
 * Splits separated text by scanning from one separator to the next; the integer list is built on
 * top of that split.
 */
#include "player/cutils.hpp"

#include <charconv>

namespace quillo::CUtils {

std::vector<std::string> BuildListFromString(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    if (end > start) {
      out.emplace_back(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

std::vector<int> BuildIntListFromString(std::string_view text, char separator) {
  std::vector<int> out;
  for (const std::string& piece : BuildListFromString(text, separator)) {
    int value = 0;
    const char* last = piece.data() + piece.size();
    auto [ptr, ec] = std::from_chars(piece.data(), last, value);
    // from_chars accepts no leading space or plus sign and stops at the first odd character, so "
    // 7", "+7" and "7x" are dropped whole.
    if (ec == std::errc() && ptr == last) {
      out.push_back(value);
    }
  }
  return out;
}

}  // namespace quillo::CUtils
