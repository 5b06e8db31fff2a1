#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillo::text {

// The digit zero that shown numbers use; the other nine follow it. The shaper
// uses the same set, so shaped and unshaped labels never mix digit styles.
inline constexpr char32_t kDisplayDigitZero = U'\u06F0';

// Returns the display digit for an ASCII digit, or the character unchanged.
constexpr char32_t toDisplayDigit(char32_t c) {
  return c >= U'0' && c <= U'9' ? kDisplayDigitZero + (c - U'0') : c;
}

// Returns UTF-8 text with every ASCII digit 0-9 replaced by its display digit
// (U+06F0-U+06F9, the Persian forms); everything else is kept as it is, in the same order.
std::string toDisplayDigits(std::string_view text);

// Returns a whole number written in display digits, e.g. 12 as "۱۲" ("-" before negatives).
std::string displayNumber(std::int64_t value);

// "part of whole" as every count in the game is written, e.g. "۳ از ۵": the
// part first, where a reader of Persian starts. Logical order; shape it to show.
std::string countOf(std::int64_t part, std::int64_t whole);

}  // namespace quillo::text
