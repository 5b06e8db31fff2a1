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
      {"level label", "LEVEL 12", "LEVEL \u0661\u0662"},
      {"all ten", "0123456789", "\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669"},
      {"Persian text around digits", "سطح 7 از 420", "سطح \u0667 از \u0664\u0662\u0660"},
      {"no digits", "بدون عدد", "بدون عدد"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toDisplayDigits(c.text), c.expected);
  }
}

TEST(Digits, NumbersAreWrittenInDisplayDigits) {
  EXPECT_EQ(displayNumber(0), "\u0660");
  EXPECT_EQ(displayNumber(305), "\u0663\u0660\u0665");
  EXPECT_EQ(displayNumber(-42), "-\u0664\u0662");
}

}  // namespace
}  // namespace quillo::text
