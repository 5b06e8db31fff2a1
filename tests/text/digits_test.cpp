/*
 * Pins how ASCII digits turn into the Persian digits U+06F0 to U+06F9, both inside a string and
 * from an integer. Surrounding text, Persian words included, must come back unchanged and in its
 * logical order.
 */
#include "text/digits.hpp"

#include <gtest/gtest.h>

namespace quillo::text {
namespace {

TEST(Digits, AsciiDigitsBecomeDisplayDigitsAndNothingElseChanges) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
  } cases[] = {
      {"level label", "LEVEL 12", "LEVEL \u06F1\u06F2"},
      {"all ten", "0123456789", "\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9"},
      {"Persian text around digits", "سطح 7 از 420", "سطح \u06F7 از \u06F4\u06F2\u06F0"},
      {"no digits", "بدون عدد", "بدون عدد"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toDisplayDigits(c.text), c.expected);
  }
}

TEST(Digits, NumbersAreWrittenInDisplayDigits) {
  EXPECT_EQ(displayNumber(0), "\u06F0");
  EXPECT_EQ(displayNumber(305), "\u06F3\u06F0\u06F5");
  // The minus sign stays ASCII and stays in front of the digits.
  EXPECT_EQ(displayNumber(-42), "-\u06F4\u06F2");
}

}  // namespace
}  // namespace quillo::text
