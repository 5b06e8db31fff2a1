#pragma once

#include <string>
#include <string_view>

namespace quillo::text {

// The Persian display fix pair: the Persian yeh that game text is written with,
// and the Arabic yeh it is shown as.
inline constexpr std::string_view kPersianYeh = "\u06CC";  // "ی"
inline constexpr std::string_view kArabicYeh = "\u064A";   // "ي"

// Prepares text for a text element that draws one glyph per character, left to
// right: each line (split at '\n') gets its letters' joined presentation forms
// and the lam-alef ligatures, brackets mirrored where the text runs right to
// left, and is put in left-to-right visual order on its own. A line takes its
// direction from its first strong letter and is right to left when it has none.
// With `keepDiacritics` false the Arabic-script marks are removed; with
// `arabicIndicDigits` the digits 0-9 become the Persian U+06F0-U+06F9. Invisible format
// characters (ZWNJ, ZWJ, direction marks) steer joining and direction and are
// then left out. Invalid UTF-8 is logged and shown as U+FFFD. A "\r\n" counts as
// one line break.
std::string shape(std::string_view text, bool keepDiacritics, bool arabicIndicDigits);

// Same as above on code points.
std::u32string shape(std::u32string_view text, bool keepDiacritics, bool arabicIndicDigits);

// Returns what a text element shows for logical Persian text: every "ی" replaced
// by "ي", then shaped with diacritics kept and Arabic-Indic digits.
std::string persianDisplayFix(std::string_view logical);

// Same as above on code points.
std::u32string persianDisplayFix(std::u32string_view logical);

// Returns the letter that an Arabic presentation form stands for (the lam of a
// lam-alef ligature), or the character itself when it is no presentation form.
char32_t baseLetter(char32_t c);

}  // namespace quillo::text
