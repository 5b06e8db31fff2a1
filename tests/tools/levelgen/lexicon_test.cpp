#include "lexicon.hpp"

#include <gtest/gtest.h>

#include "gloss_check.hpp"
#include "utf8.hpp"

namespace {

using namespace quillo::levelgen;

// Takes valid UTF-8 only, because the decoded result is dereferenced without a check. Tests of
// broken bytes call decodeUtf8 themselves and look at has_value().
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
      // Ends the test on an unexpected drop, since the next check dereferences the result.
      ASSERT_TRUE(got.has_value()) << c.what;
      EXPECT_EQ(encodeUtf8(*got), c.expected) << c.what;
    }
  }
}

TEST(Utf8, RejectsBrokenBytesAndRoundTrips) {
  // The lead byte of a two-byte letter with nothing after it: input that stops in the middle of a
  // letter is refused.
  EXPECT_FALSE(decodeUtf8("\xd8").has_value());
  EXPECT_FALSE(decodeUtf8("\xc0\xaf").has_value());      // overlong "/"
  EXPECT_FALSE(decodeUtf8("\xed\xa0\x80").has_value());  // surrogate
  EXPECT_EQ(encodeUtf8(u32("سلام ok")), "سلام ok");
}

TEST(LetterCounts, SpellsOnlyFromTheMultiset) {
  // The wheel holds م, ا, د and ر once each. درام uses the same four in another order and passes,
  // so order plays no part, while ماما would need two of م and two of ا.
  const auto wheel = LetterCounts::of(u32("مادر"));
  EXPECT_TRUE(wheel.canSpell(LetterCounts::of(u32("مار"))));
  EXPECT_TRUE(wheel.canSpell(LetterCounts::of(u32("درام"))));
  EXPECT_FALSE(wheel.canSpell(LetterCounts::of(u32("ماما"))));  // one م only
  EXPECT_FALSE(wheel.canSpell(LetterCounts::of(u32("آرام"))));  // آ is not ا
}

TEST(BlockList, BlocksInflectionsButNotCleanWordsThatContainABlockedWord) {
  // Blocking reaches past exact matches: کسها is blocked through its ending. مکس merely ends in a
  // blocked word and گوزن merely starts with one, so both pass. A leading ! names a word clean,
  // and this carries over to its inflections: کسانی is in no line, yet passes as کسان plus an
  // ending.
  const auto list =
      BlockList::parse({"# comment", "کس", "گوز", "سکس", "  جنده  ", "!کسی", "!کسان"});
  struct Case {
    const char* word;
    bool blocked;
  } cases[] = {
      {"کس", true},     {"کسها", true},     {"کسش", true},  {"کسهایشان", true}, {"جنده", true},
      {"جندهها", true}, {"گوزها", true},    {"سکسی", true}, {"کسی", false},     {"کسان", false},
      {"کسانی", false}, {"کسب", false},     {"کسر", false}, {"گوزن", false},    {"گوزنها", false},
      {"سکسکه", false}, {"سکسکهها", false}, {"مکس", false}, {"نان", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(list.blocks(u32(c.word)), c.blocked) << c.word;
  }
  // Of the seven lines, four block and two name clean words; the # line counts as neither.
  EXPECT_EQ(list.blockedEntries(), 4u);
  EXPECT_EQ(list.cleanEntries(), 2u);
}

TEST(Lexicon, AcceptsWordsOfAnyListButNotInflectedJunk) {
  WordListLines lines;
  lines.dictionary = {"نان",    "آب/AB",      "گل",   "کس",  "کسی",   "درخت",   "درختان", "کتاب",
                      "کتابها", "کتابهایشان", "سردش", "دیی", "ببببب", "دیدبان", "اشپزی",  "آشپزی"};
  lines.common = {"نان", "آب", "گل", "درخت", "کتاب", "سنگ", "کسی", "سرد", "فان", "درختی", "آشپزی"};
  lines.aspell = {"درختان درختها سردش", "دیی ببببب", "نیمرو", "دیدبان", "اشپزی", "کتاب"};
  lines.lilak = {"~بگو",   "بگو",    "کتابهایشان", "نهار",  "زیپو",  "کتابها",
                 "درختها", "درختان", "فان",        "درختی", "اشپزی", "آشپزی"};
  lines.mustAccept = {"# numbers", "سه", "نهار"};
  lines.boardWords = {
      "# tiers",  "[tier 1]",        "گل\tبخش رنگی گیاه",          "آب\tمایع نوشیدنی",
      "[tier 2]", "درخت\tگیاه بلند", "سنگ\tتکه‌ی سخت", "نان"};
  lines.blocklist = {"کس", "!کسی"};
  lines.notAnswers = {"سنگ"};
  const auto lex = Lexicon::build(lines);
  ASSERT_TRUE(lex) << lex.error();
  struct Case {
    const char* word;
    bool accepted;
    const char* why;
  } cases[] = {
      {"نان", true, "in two lists"},
      {"سه", true, "a must-accept word in no list"},
      {"نهار", true, "must-accept, one list"},
      {"درختان", true, "a frequent word with a plain ending"},
      {"دیدبان", false, "only in the two spelling dictionaries, which count as one"},
      {"فان", false, "in two lists that are not both dictionaries, and no inflection"},
      {"درختی", true, "in two lists that are not both dictionaries: a dictionary word plus ی"},
      {"اشپزی", false, "ا for آ, and آشپزی is the better attested"},
      {"آشپزی", true, "in three lists"},
      {"درختها", true, "a frequent word with a plain ending, from aspell"},
      {"کتابها", true, "a frequent word with a plain ending"},
      {"بگو", false, "in one list only (Lilak)"},
      {"زیپو", false, "in one list only (Lilak)"},
      {"نیمرو", false, "in one list only (aspell)"},
      {"کتابهایشان", false, "a chain of endings"},
      {"سردش", false, "a personal ending on a word"},
      {"دیی", false, "ی after ی"},
      {"ببببب", false, "one letter five times"},
      {"کس", false, "blocked"},
      {"کسی", true, "named clean"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lex->isAccepted(u32(c.word)), c.accepted) << c.word << ": " << c.why;
  }
  // Board words: tier words with a meaning, not listed as non-answers.
  EXPECT_TRUE(lex->find(u32("گل"))->boardWord);
  EXPECT_EQ(lex->find(u32("گل"))->gloss, "بخش رنگی گیاه");
  EXPECT_FALSE(lex->find(u32("سنگ"))->boardWord);
  EXPECT_FALSE(lex->find(u32("نان"))->boardWord) << "no meaning given";
  EXPECT_FALSE(lex->find(u32("کتاب"))->boardWord) << "not in a tier";
  EXPECT_EQ(lex->find(u32("درخت"))->tier, 2);
  EXPECT_GT(lex->find(u32("گل"))->commonness, lex->find(u32("درخت"))->commonness);
  EXPECT_GT(lex->find(u32("گل"))->commonness, lex->find(u32("آب"))->commonness)
      << "earlier in its tier";
  EXPECT_EQ(lex->tierCount(), 2);
  EXPECT_EQ(lex->mustAcceptWords().size(), 2u);
  EXPECT_TRUE(lex->isKnown(u32("بگو")));
  EXPECT_FALSE(lex->isKnown(u32("ببر")));
}

TEST(Lexicon, RefusesABadTierList) {
  // Both word lists hold a usable word, which leaves the tier list as the cause of each error.
  WordListLines lines;
  lines.dictionary = {"نان"};
  lines.common = {"نان"};
  lines.boardWords = {"نان\tخوراک"};
  EXPECT_NE(Lexicon::build(lines).error().find("before the first \"[tier N]\""), std::string::npos);
  lines.boardWords = {"[tier 0]"};
  EXPECT_NE(Lexicon::build(lines).error().find("numbered from 1"), std::string::npos);
}

TEST(Lexicon, RefusesListsWithoutUsableWords) {
  WordListLines lines;
  lines.dictionary = {"نان"};
  // Neither line yields a word, so a list can have lines and still count as unusable. The message
  // must name which list it was.
  lines.common = {"hello", ""};
  EXPECT_NE(Lexicon::build(lines).error().find("common word list"), std::string::npos);
}

}  // namespace

namespace {

TEST(DisplayForm, KeepsZwnjAndHamzaWhileTheWheelShowsTheBareLetters) {
  struct Case {
    const char* written;
    const char* wheel;  // nullptr: not a form a player may be shown
  } cases[] = {
      {"قهوه‌ای", "قهوهای"},
      {"سؤال", "سوال"},
      {"رئیس", "رییس"},
      {"تأمین", "تامین"},
      {" مي‌روم ", "میروم"},
      {"‌قهوه", nullptr},
      {"قهوه‌", nullptr},
      {"قهوه‌‌ای", nullptr},
      {"قهوه ای", nullptr},
      {"cafe", nullptr},
  };
  for (const auto& c : cases) {
    const auto shown = normalizeDisplay(u32(c.written));
    if (c.wheel == nullptr) {
      EXPECT_FALSE(shown.has_value()) << c.written;
    } else {
      ASSERT_TRUE(shown.has_value()) << c.written;
      EXPECT_EQ(normalizeWord(wheelSpelling(*shown)), u32(c.wheel)) << c.written;
    }
  }
}

WordListLines displayLines() {
  WordListLines lines;
  // قهوه‌ای only with its ZWNJ; می‌روم both ways, but it needs its ZWNJ;
  // شهرهای is frequent bare (شهر + های) though the dictionary has شهره‌ای.
  lines.dictionary = {"قهوه‌ای", "می‌روم", "میروم", "شهره‌ای",
                      "پسته‌ای", "نان",           "گل",    "شهرهای"};
  lines.common = {"نان", "گل", "شهرهای"};
  lines.aspell = {
      "قهوه‌ای می‌روم میروم شهره‌ای پسته‌ای نان"};
  lines.lilak = {"میروم", "شهرهای"};
  lines.boardWords = {"[tier 1]", "گل\tبخش رنگی گیاه",
                      "قهوه‌ای\tبه رنگ دانه‌ی برشته",
                      "پسته‌ای\tسبزِ روشن"};
  return lines;
}

TEST(Lexicon, ShowsWordsAsWrittenAndRefusesAHandWrittenWordWithoutItsZwnj) {
  auto lex = Lexicon::build(displayLines());
  ASSERT_TRUE(lex) << lex.error();
  EXPECT_EQ(lex->find(u32("قهوهای"))->shown(), u32("قهوه‌ای")) << "as the list writes it";
  EXPECT_EQ(lex->find(u32("میروم"))->shown(), u32("می‌روم")) << "the prefix takes its ZWNJ";
  EXPECT_EQ(lex->find(u32("شهرهای"))->shown(), u32("شهرهای")) << "frequent bare in real text";
  EXPECT_EQ(lex->find(u32("نان"))->shown(), u32("نان"));
  EXPECT_EQ(lex->counts().handDisplay, 2u);
  EXPECT_EQ(lex->counts().handConfirmed, 2u);

  auto bare = displayLines();
  bare.boardWords[2] = "قهوهای\tبه رنگ دانه‌ی برشته";
  const auto refused = Lexicon::build(bare);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("قهوهای → قهوه‌ای"), std::string::npos)
      << refused.error();

  auto twoWays = displayLines();
  twoWays.themeWords = {"پستهای"};
  const auto clash = Lexicon::build(twoWays);
  ASSERT_FALSE(clash);
  EXPECT_NE(clash.error().find("written two ways"), std::string::npos) << clash.error();
}

TEST(GlossCheck, FindsAGlossThatRepeatsItsWordOrSaysUpsideDownForOpposite) {
  struct Case {
    const char* word;
    const char* gloss;
    bool fault;
  } cases[] = {
      {"خشم", "خشمگینی", true},
      {"کشو", "کشوی میز", true},
      {"فنجان", "فنجان", true},
      {"بد", "ناپسند؛ وارونه‌ی خوب", true},
      {"بد", "ناپسند؛ ضدِ خوب", false},
      {"دوش", "شانه؛ دوش حمام", false},  // a second sense may name its phrase
      {"دیده", "چشم؛ دیده‌شده", false},
      {"ماست", "خوراکی سفید از شیرِ مایه‌زده", false},
      {"در", "جایی که از آن وارد اتاق یا خانه می‌شوید", false},
      {"سرمه", "سرمه‌ی چشم", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(glossFault(u32(c.word), c.gloss).has_value(), c.fault)
        << c.word << " «" << c.gloss << "»";
  }
}

TEST(Lexicon, RefusesAFaultyGlossNamingTheWord) {
  auto lines = displayLines();
  lines.boardWords.push_back("نان\tنانی که می‌پزند");
  const auto lex = Lexicon::build(lines);
  ASSERT_FALSE(lex);
  EXPECT_NE(lex.error().find("نان «نانی که می‌پزند»"), std::string::npos)
      << lex.error();
}

}  // namespace
