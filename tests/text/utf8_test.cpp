/*
 * Checks the UTF-8 helpers that the text code builds on: decoding and encoding, counting and
 * cutting by code point, and trimming. Bad input is never an error for the caller; it turns into
 * U+FFFD, with a count from decodeUtf8() and a log message from toCodePoints().
 */
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"

namespace quillo::text {
namespace {

TEST(Utf8, RoundTripsEveryEncodedLength) {
  // U+00E9 takes two bytes, U+FEFB three and U+1F600 four; the last string mixes lengths of 1, 2,
  // 4 and 1.
  const std::u32string cases[] = {
      U"", U"abc", U"\u00E9", U"\u06CC\u0627", U"\uFEFB", U"\U0001F600", U"a\u0660\U00010348z",
  };
  for (const auto& cps : cases) {
    const std::string utf8 = toUtf8(cps);
    const Utf8Decoded back = decodeUtf8(utf8);
    EXPECT_EQ(back.code_points, cps);
    EXPECT_EQ(back.invalid_sequences, 0U);
    EXPECT_EQ(codePointLength(utf8), cps.size());
  }
}

// One replacement covers the longest start that could still have become valid. E2 82 before "z" is
// such a start and counts once, but 80 may not follow E0, so E0 80 AF counts three times.
TEST(Utf8, InvalidSequencesBecomeOneReplacementEach) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string expected;
  } cases[] = {
      {"lone continuation byte", "a\x80z", U"a\uFFFDz"},
      {"byte never used in UTF-8", "\xFF", U"\uFFFD"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut off at the end", "\xD8\xB3\xD9", U"\u0633\uFFFD"},
      {"cut off before ASCII keeps the ASCII", "\xE2\x82z", U"\uFFFDz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Utf8Decoded decoded = decodeUtf8(c.bytes);
    EXPECT_EQ(decoded.code_points, c.expected);
    EXPECT_GT(decoded.invalid_sequences, 0U);
    // The length must agree with the decoder on broken input too.
    EXPECT_EQ(codePointLength(c.bytes), c.expected.size());
  }
}

TEST(Utf8, ToCodePointsLogsBadInput) {
  testsupport::LogCapture log;
  EXPECT_EQ(toCodePoints("ok"), U"ok");
  EXPECT_FALSE(log.contains("invalid UTF-8"));
  // C3 needs a continuation byte and the bracket is not one, so only C3 is replaced and the
  // bracket is kept.
  EXPECT_EQ(toCodePoints("\xC3("), U"\uFFFD(");
  EXPECT_TRUE(log.contains("text: invalid UTF-8, 1 bad sequence(s) replaced by U+FFFD"));
}

TEST(Utf8, EncodesInvalidCodePointsAsReplacement) {
  // A surrogate and a value past U+10FFFF have no encoding. The expected literal is split because
  // "a" would otherwise be read as part of the hex escape.
  EXPECT_EQ(toUtf8(std::u32string{0xD800, U'a', 0x110000}),
            "\xEF\xBF\xBD"
            "a"
            "\xEF\xBF\xBD");
}

TEST(Utf8, SubstringCountsCodePoints) {
  const std::string word = "سلام";  // 4 letters, 8 bytes
  EXPECT_EQ(codePointSubstr(word, 1, 2), "لا");
  EXPECT_EQ(codePointSubstr(word, 2), "ام");
  // A count past the end is cut to what is left.
  EXPECT_EQ(codePointSubstr(word, 3, 10), "م");
  EXPECT_EQ(codePointSubstr(word, 4), "");
  // A start past the end gives an empty string, where std::string::substr would throw.
  EXPECT_EQ(codePointSubstr(word, 9, 1), "");
}

// Multi-byte spaces such as E2 80 89 are removed whole, while a lone E2 at the end is kept
// although it is their lead byte.
TEST(Utf8, TrimSpaceTakesWholeSpacesFromBothEndsOnly) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"nothing to trim", "کتاب", "کتاب"},
      {"ASCII spaces and a CRLF", " \tکتاب\r\n", "کتاب"},
      {"a byte-order mark and a no-break space", "\xEF\xBB\xBF\xC2\xA0نان", "نان"},
      {"a thin space and an ideographic one at the end", "آب\xE2\x80\x89\xE3\x80\x80", "آب"},
      {"inner spaces and the ZWNJ stay", " می\u200Cروم خانه ", "می\u200Cروم خانه"},
      {"only spaces", " \xC2\xA0 ", ""},
      {"a broken byte is not space", "\x80 ", "\x80"},
      {"a lone lead byte at the end is kept", "نان\xE2", "نان\xE2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(trimSpace(c.text), c.expected);
  }
  EXPECT_EQ(toUtf8(U'\u06A9'), "\xDA\xA9");
}

}  // namespace
}  // namespace quillo::text
