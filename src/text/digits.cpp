#include "text/digits.hpp"

#include "text/utf8.hpp"

namespace quillo::text {

std::string toDisplayDigits(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  // ASCII digits are single bytes and never occur inside a multi-byte
  // sequence, so the bytes around them can be copied untouched.
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      appendUtf8(out, toDisplayDigit(static_cast<char32_t>(c)));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string displayNumber(std::int64_t value) {
  return toDisplayDigits(std::to_string(value));
}

std::string countOf(std::int64_t part, std::int64_t whole) {
  return displayNumber(part) + " از " + displayNumber(whole);
}

}  // namespace quillo::text
