#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillo::text {

// Code point that stands in for bytes that are not valid UTF-8.
inline constexpr char32_t kReplacementChar = U'\uFFFD';

// Result of decoding UTF-8: the code points, with every invalid byte sequence
// replaced by one U+FFFD, and how many such sequences there were.
struct Utf8Decoded {
  std::u32string code_points;
  std::size_t invalid_sequences = 0;
};

// Decodes UTF-8 without logging. Overlong forms, surrogates, values above
// U+10FFFF and cut-off sequences each count as one invalid sequence.
Utf8Decoded decodeUtf8(std::string_view utf8);

// Decodes UTF-8 into code points; invalid sequences become U+FFFD and are logged.
std::u32string toCodePoints(std::string_view utf8);

// Encodes code points as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
std::string toUtf8(std::u32string_view code_points);

// Encodes one code point (U+FFFD when it is not a valid scalar value).
std::string toUtf8(char32_t code_point);

// Appends one code point to a UTF-8 string (U+FFFD when it is not a valid scalar value).
void appendUtf8(std::string& out, char32_t code_point);

// Returns the number of code points in UTF-8 text (an invalid sequence counts as one).
std::size_t codePointLength(std::string_view utf8);

// True for white space as word lists carry it: ASCII and Unicode spaces and
// line breaks, and the byte-order mark.
bool isSpace(char32_t code_point);

// Returns the text without white space (isSpace) at either end; a multi-byte
// space is removed whole, and an invalid sequence is never space.
std::string_view trimSpace(std::string_view utf8);

// Returns the part of UTF-8 text from code point `start`, at most `count` code
// points long; a range past the end is cut to the end.
std::string codePointSubstr(std::string_view utf8, std::size_t start,
                            std::size_t count = std::u32string::npos);

}  // namespace quillo::text
