/*
 * Checks the lookup that gives a letter its own position from two parallel lists, letters and
 * positions, paired by index. A letter without an entry yields an empty optional, so the caller
 * can leave the tile alone.
 */
#include "text/text_font_fixer.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"

namespace quillo::text {
namespace {

class TextFontFixerTest : public ::testing::Test {
 protected:
  // Scene data as a tile font would need it: yeh, gaf, a second gaf entry
  // that must never win, and alef.
  TextFontFixer fixer{{U'\u06CC', U'\u06AF', U'\u06AF', U'\u0627'},
                      {{0.f, -4.f}, {1.f, 2.f}, {9.f, 9.f}, {0.f, 3.f}}};
};

// Letters are matched by their base letter, not by exact code point: FB92 is looked up as gaf, and
// FEF1 as yeh, where the Arabic and Persian letters count as the same.
TEST_F(TextFontFixerTest, MovesToThePositionOfTheFirstMatchingLetter) {
  struct Case {
    const char* name;
    char32_t letter;
    engine::Vec2 expected;
  } cases[] = {
      {"gaf, first entry wins", U'\u06AF', {1.f, 2.f}},
      {"alef", U'\u0627', {0.f, 3.f}},
      {"Persian yeh", U'\u06CC', {0.f, -4.f}},
      {"Arabic yeh after the display fix", U'\u064A', {0.f, -4.f}},
      {"isolated gaf as a tile shows it", 0xFB92, {1.f, 2.f}},
      {"isolated Arabic yeh", 0xFEF1, {0.f, -4.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pos = fixer.FixTextFont(c.letter);
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(pos.has_value());
    EXPECT_EQ(*pos, c.expected);
  }
}

TEST_F(TextFontFixerTest, LeavesOtherLettersWhereTheyAre) {
  EXPECT_FALSE(fixer.FixTextFont(U'\u0628').has_value());
  EXPECT_FALSE(fixer.FixTextFont(U'a').has_value());
  EXPECT_FALSE(fixer.FixTextFont(std::string_view{}).has_value());
  // A default-made fixer has no entries, so even gaf finds nothing.
  EXPECT_FALSE(TextFontFixer{}.FixTextFont(U'\u06AF').has_value());
}

TEST_F(TextFontFixerTest, TakesTheLetterAsUtf8) {
  const auto pos = fixer.FixTextFont(std::string_view{"گ"});
  ASSERT_TRUE(pos.has_value());
  EXPECT_EQ(*pos, (engine::Vec2{1.f, 2.f}));
}

TEST(TextFontFixer, MismatchedSceneDataKeepsTheCompletePairs) {
  testsupport::LogCapture log;
  const TextFontFixer fixer({U'\u0627', U'\u06AF'}, {{0.f, 3.f}});
  EXPECT_TRUE(log.contains("text: TextFontFixer has 2 letters but 1 positions"));
  // The gaf without a position is dropped, not paired with a default one, so its lookup below
  // comes back empty.
  EXPECT_EQ(fixer.letters().size(), 1U);
  EXPECT_TRUE(fixer.FixTextFont(U'\u0627').has_value());
  EXPECT_FALSE(fixer.FixTextFont(U'\u06AF').has_value());
}

}  // namespace
}  // namespace quillo::text
