#include "lexicon.hpp"

#include <gtest/gtest.h>

#include "utf8.hpp"

namespace {

using namespace quillo::levelgen;

std::u32string u32(const char* s) {
  return *decodeUtf8(s);
}

TEST(NormalizeWord, MapsArabicFormsAndDropsWhatAWheelCannotShow) {
  struct Case {
    const char* what;
    const char* raw;
    const char* expected;  // nullptr: dropped
  } cases[] = {
      {"Arabic yeh becomes Persian yeh", "\xd9\x85\xd9\x8a\xd8\xb2", "میز"},
      {"Arabic kaf becomes Persian kaf", "\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8", "کتاب"},
      {"alef with madda stays", "آب", "آب"},
      {"white space is trimmed", "  نان\r", "نان"},
      {"zero-width non-joiner", "می\xe2\x80\x8cروم", nullptr},
      {"hamza on yeh", "پائیز", nullptr},
      {"lone hamza", "جزء", nullptr},
      {"alef maksura", "موسى", nullptr},
      {"diacritic", "بَد", nullptr},
      {"Latin letters", "abc", nullptr},
      {"empty", "   ", nullptr},
  };
  for (const auto& c : cases) {
    const auto got = normalizeWord(u32(c.raw));
    if (c.expected == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.what;
    } else {
      ASSERT_TRUE(got.has_value()) << c.what;
      EXPECT_EQ(encodeUtf8(*got), c.expected) << c.what;
    }
  }
}

TEST(Utf8, RejectsBrokenBytesAndRoundTrips) {
  EXPECT_FALSE(decodeUtf8("\xd8").has_value());
  EXPECT_FALSE(decodeUtf8("\xc0\xaf").has_value());      // overlong "/"
  EXPECT_FALSE(decodeUtf8("\xed\xa0\x80").has_value());  // surrogate
  EXPECT_EQ(encodeUtf8(u32("سلام ok")), "سلام ok");
}

TEST(LetterCounts, SpellsOnlyFromTheMultiset) {
  const auto wheel = LetterCounts::of(u32("مادر"));
  EXPECT_TRUE(wheel.canSpell(LetterCounts::of(u32("مار"))));
  EXPECT_TRUE(wheel.canSpell(LetterCounts::of(u32("درام"))));
  EXPECT_FALSE(wheel.canSpell(LetterCounts::of(u32("ماما"))));  // one م only
  EXPECT_FALSE(wheel.canSpell(LetterCounts::of(u32("آرام"))));  // آ is not ا
}

TEST(Lexicon, KeepsWordsInBothListsAndRanksCoreWordsFirst) {
  WordListLines lines;
  lines.dictionary = {"نان", "آب/AB", "گل", "کس", "کسکشی", "درخت", "درختان", "فقط"};
  lines.common = {"نان", "آب", "گل", "کس", "کسکشی", "درخت", "سنگ"};
  lines.core = {"# comment", "گل", "آب", "سنگ"};
  lines.blocklist = {"کس", "*کسکش"};
  lines.notAnswers = {"نان"};
  const auto lex = Lexicon::build(lines);
  ASSERT_TRUE(lex) << lex.error();
  std::vector<std::string> got;
  for (const auto& w : lex->words()) {
    got.push_back(encodeUtf8(w.text));
  }
  // Sorted by length then code point; blocked and one-list words are gone.
  EXPECT_EQ(got, (std::vector<std::string>{"آب", "گل", "نان", "درخت"}));
  EXPECT_EQ(lex->blockedCount(), 2u);
  ASSERT_EQ(lex->coreMissing().size(), 1u);  // سنگ is not in the dictionary
  EXPECT_GT(lex->find(u32("گل"))->commonness, lex->find(u32("آب"))->commonness);
  EXPECT_GT(lex->find(u32("آب"))->commonness, lex->find(u32("درخت"))->commonness);
  EXPECT_FALSE(lex->find(u32("نان"))->boardWord);
  EXPECT_TRUE(lex->find(u32("درخت"))->boardWord);
  EXPECT_TRUE(lex->isBlocked(u32("کسکشها")));
  EXPECT_TRUE(lex->isKnown(u32("درختان")));
  EXPECT_TRUE(lex->isKnown(u32("سنگ")));
  EXPECT_FALSE(lex->isKnown(u32("ببر")));
}

TEST(Lexicon, RefusesListsWithoutCommonWords) {
  WordListLines lines;
  lines.dictionary = {"نان"};
  lines.common = {"سنگ"};
  const auto lex = Lexicon::build(lines);
  ASSERT_FALSE(lex);
  EXPECT_NE(lex.error().find("no word in common"), std::string::npos) << lex.error();

  lines.common = {"hello", ""};
  EXPECT_NE(Lexicon::build(lines).error().find("common word list"), std::string::npos);
}

}  // namespace
