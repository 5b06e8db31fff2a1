/*
 * Checks how logical Persian text becomes presentation forms in visual order, through shape() with
 * its two flags and through persianDisplayFix(), which takes and returns UTF-8. Expected strings
 * list the characters from left to right as drawn, so a right-to-left word appears with its last
 * letter first. Comparisons mostly go through hex(), since joined or reversed letters are hard to
 * tell apart in a failure message. One table of letter forms drives both the joining test and the
 * test that maps forms back to letters.
 */
#include "text/shaper.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "text/utf8.hpp"

namespace quillo::text {
namespace {

// Writes code points as hex so failures show what was expected and what came out.
std::string hex(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    // Room for a space, up to eight hex digits and the terminator, 10 bytes at most, so no 32-bit
    // value is cut short.
    char buf[12];
    // The output is empty only before the first code point, so the space goes between values: beh
    // and alef give "0628 0627".
    std::snprintf(buf, sizeof buf, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  // A visible word for the empty string, so that a failure does not print a blank.
  return out.empty() ? "(empty)" : out;
}

// The first flag keeps diacritics and the second turns ASCII digits into Persian ones; both are on
// here. Tests that need one of them off call shape() directly.
std::u32string shaped(std::u32string_view logical) {
  return shape(logical, true, true);
}

constexpr char32_t kBeh = U'\u0628';
constexpr char32_t kBehIsolated = 0xFE8F;
constexpr char32_t kBehFinal = 0xFE90;
constexpr char32_t kBehInitial = 0xFE91;
constexpr char32_t kBehMedial = 0xFE92;

// One letter's four presentation forms. Right-joining letters have no initial
// or medial form: in those positions they show their isolated and final forms.
struct Forms {
  const char* name;
  char32_t letter;
  char32_t isolated;
  char32_t final;
  char32_t initial;
  char32_t medial;
};

constexpr Forms kPersianAlphabet[] = {
    {"alef", 0x0627, 0xFE8D, 0xFE8E, 0xFE8D, 0xFE8E},
    {"alef madda", 0x0622, 0xFE81, 0xFE82, 0xFE81, 0xFE82},
    {"beh", 0x0628, 0xFE8F, 0xFE90, 0xFE91, 0xFE92},
    {"peh", 0x067E, 0xFB56, 0xFB57, 0xFB58, 0xFB59},
    {"teh", 0x062A, 0xFE95, 0xFE96, 0xFE97, 0xFE98},
    {"theh", 0x062B, 0xFE99, 0xFE9A, 0xFE9B, 0xFE9C},
    {"jeem", 0x062C, 0xFE9D, 0xFE9E, 0xFE9F, 0xFEA0},
    {"tcheh", 0x0686, 0xFB7A, 0xFB7B, 0xFB7C, 0xFB7D},
    {"hah", 0x062D, 0xFEA1, 0xFEA2, 0xFEA3, 0xFEA4},
    {"khah", 0x062E, 0xFEA5, 0xFEA6, 0xFEA7, 0xFEA8},
    {"dal", 0x062F, 0xFEA9, 0xFEAA, 0xFEA9, 0xFEAA},
    {"thal", 0x0630, 0xFEAB, 0xFEAC, 0xFEAB, 0xFEAC},
    {"reh", 0x0631, 0xFEAD, 0xFEAE, 0xFEAD, 0xFEAE},
    {"zain", 0x0632, 0xFEAF, 0xFEB0, 0xFEAF, 0xFEB0},
    {"jeh", 0x0698, 0xFB8A, 0xFB8B, 0xFB8A, 0xFB8B},
    {"seen", 0x0633, 0xFEB1, 0xFEB2, 0xFEB3, 0xFEB4},
    {"sheen", 0x0634, 0xFEB5, 0xFEB6, 0xFEB7, 0xFEB8},
    {"sad", 0x0635, 0xFEB9, 0xFEBA, 0xFEBB, 0xFEBC},
    {"dad", 0x0636, 0xFEBD, 0xFEBE, 0xFEBF, 0xFEC0},
    {"tah", 0x0637, 0xFEC1, 0xFEC2, 0xFEC3, 0xFEC4},
    {"zah", 0x0638, 0xFEC5, 0xFEC6, 0xFEC7, 0xFEC8},
    {"ain", 0x0639, 0xFEC9, 0xFECA, 0xFECB, 0xFECC},
    {"ghain", 0x063A, 0xFECD, 0xFECE, 0xFECF, 0xFED0},
    {"feh", 0x0641, 0xFED1, 0xFED2, 0xFED3, 0xFED4},
    {"qaf", 0x0642, 0xFED5, 0xFED6, 0xFED7, 0xFED8},
    {"keheh", 0x06A9, 0xFB8E, 0xFB8F, 0xFB90, 0xFB91},
    {"gaf", 0x06AF, 0xFB92, 0xFB93, 0xFB94, 0xFB95},
    {"lam", 0x0644, 0xFEDD, 0xFEDE, 0xFEDF, 0xFEE0},
    {"meem", 0x0645, 0xFEE1, 0xFEE2, 0xFEE3, 0xFEE4},
    {"noon", 0x0646, 0xFEE5, 0xFEE6, 0xFEE7, 0xFEE8},
    {"waw", 0x0648, 0xFEED, 0xFEEE, 0xFEED, 0xFEEE},
    {"heh", 0x0647, 0xFEE9, 0xFEEA, 0xFEEB, 0xFEEC},
    {"farsi yeh", 0x06CC, 0xFBFC, 0xFBFD, 0xFBFE, 0xFBFF},
    {"arabic yeh", 0x064A, 0xFEF1, 0xFEF2, 0xFEF3, 0xFEF4},
    {"yeh with hamza", 0x0626, 0xFE89, 0xFE8A, 0xFE8B, 0xFE8C},
    {"alef with hamza", 0x0623, 0xFE83, 0xFE84, 0xFE83, 0xFE84},
    {"waw with hamza", 0x0624, 0xFE85, 0xFE86, 0xFE85, 0xFE86},
    {"arabic kaf", 0x0643, 0xFED9, 0xFEDA, 0xFEDB, 0xFEDC},
    {"teh marbuta", 0x0629, 0xFE93, 0xFE94, 0xFE93, 0xFE94},
    // The font lacks the isolated presentation form; the plain letter is used.
    {"heh with yeh above", 0x06C0, 0x06C0, 0xFBA5, 0x06C0, 0xFBA5},
};

// Each letter alone, after a beh, before a beh and between two behs. The
// visual string is reversed, so the letter's form is read from the far end.
TEST(Shaper, EveryPersianLetterTakesItsFormInEachPosition) {
  for (const Forms& f : kPersianAlphabet) {
    SCOPED_TRACE(f.name);
    const char32_t x = f.letter;
    // The table repeats the isolated form as the initial one for letters that do not connect to
    // the next letter. For dal both are FEA9, so a beh after it stays isolated at FE8F; for seen
    // FEB3 differs from FEB1, so the beh turns final at FE90.
    const bool joins_left = f.initial != f.isolated;
    const char32_t beh_after = joins_left ? kBehFinal : kBehIsolated;

    EXPECT_EQ(hex(shaped(std::u32string{x})), hex(std::u32string{f.isolated}));
    // Logical beh, x is drawn as x, beh: for teh that is FE96 FE91. The beh is initial for every
    // x, because even a right-joining letter connects to the one before it.
    EXPECT_EQ(hex(shaped(std::u32string{kBeh, x})), hex(std::u32string{f.final, kBehInitial}));
    EXPECT_EQ(hex(shaped(std::u32string{x, kBeh})), hex(std::u32string{beh_after, f.initial}));
    EXPECT_EQ(hex(shaped(std::u32string{kBeh, x, kBeh})),
              hex(std::u32string{beh_after, f.medial, kBehInitial}));
    // After a medial letter, as at the end of a longer word.
    EXPECT_EQ(hex(shaped(std::u32string{kBeh, kBeh, x})),
              hex(std::u32string{f.final, kBehMedial, kBehInitial}));
  }
}

// The display fix joins yeh as the Arabic letter, but a word-final or lone yeh
// must show the Persian dotless form.
TEST(Shaper, DisplayFixJoinsYehAndKeepsTheDotlessFinalForm) {
  struct Case {
    const char* name;
    const char* logical;
    // Medial and initial yeh are expected as the Arabic forms FEF4 and FEF3, not the FBFF and FBFE
    // that shape() gives for U+06CC in the table above. Final and isolated yeh are FBFD and FBFC,
    // even where the input held the Arabic letter.
    std::u32string visual;
  } cases[] = {
      {"medial yeh in shir", "شیر", {0xFEAE, 0xFEF4, 0xFEB7}},
      {"final yeh in mahi", "ماهی", {0xFBFD, 0xFEEB, 0xFE8E, 0xFEE3}},
      {"initial yeh in yek", "یک", {0xFB8F, 0xFEF3}},
      {"isolated yeh", "ی", {0xFBFC}},
      {"Arabic yeh typed by the player", "علي", {0xFBFD, 0xFEE0, 0xFECB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fixed = persianDisplayFix(c.logical);
    EXPECT_EQ(hex(toCodePoints(fixed)), hex(c.visual));
    // Each yeh must have become a presentation form, so the plain letter may not be left anywhere
    // in the output.
    EXPECT_EQ(fixed.find(kPersianYeh), std::string::npos);
  }
}

// Lam and the alef after it merge into one character, so the output is shorter than the input. The
// ligature is FEFB when it stands alone and FEFC after a joining letter. It does not connect
// onward: in "salam" the seen is initial, the ligature final and the meem isolated at FEE1.
TEST(Shaper, LamAlefBecomesOneLigature) {
  struct Case {
    const char* name;
    std::u32string logical;
    std::u32string visual;
  } cases[] = {
      {"lam alef", {0x0644, 0x0627}, {0xFEFB}},
      {"lam alef madda", {0x0644, 0x0622}, {0xFEF5}},
      {"lam alef hamza above", {0x0644, 0x0623}, {0xFEF7}},
      {"lam alef hamza below", {0x0644, 0x0625}, {0xFEF9}},
      {"beh lam alef", {0x0628, 0x0644, 0x0627}, {0xFEFC, kBehInitial}},
      {"salam", {0x0633, 0x0644, 0x0627, 0x0645}, {0xFEE1, 0xFEFC, 0xFEB3}},
      {"beh lam alef madda", {0x0628, 0x0644, 0x0622}, {0xFEF6, kBehInitial}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(shaped(c.logical)), hex(c.visual));
  }
}

// A number keeps its left-to-right order inside a right-to-left line: for the word followed by 12,
// the digits 06F1 06F2 stand at the left end, then the space, then the reversed word. A slash
// between digits stays inside the run, while spaces split it. Digits alone do not make a line
// left-to-right, so "1 2 3" is drawn as 3 2 1.
TEST(Shaper, DigitsBecomePersianAndKeepTheirOrder) {
  struct Case {
    const char* name;
    const char* logical;
    std::u32string visual;
  } cases[] = {
      {"one two three", "123", {0x06F1, 0x06F2, 0x06F3}},
      {"all ten",
       "0123456789",
       {0x06F0, 0x06F1, 0x06F2, 0x06F3, 0x06F4, 0x06F5, 0x06F6, 0x06F7, 0x06F8, 0x06F9}},
      {"number after a Persian word", "سطح 12", {0x06F1, 0x06F2, U' ', 0xFEA2, 0xFEC4, 0xFEB3}},
      {"a date stays one run",
       "1403/05/12",
       {0x06F1, 0x06F4, 0x06F0, 0x06F3, U'/', 0x06F0, 0x06F5, U'/', 0x06F1, 0x06F2}},
      {"separate numbers read right to left", "1 2 3", {0x06F3, U' ', 0x06F2, U' ', 0x06F1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(toCodePoints(persianDisplayFix(c.logical))), hex(c.visual));
  }
  // With the digit flag off the digits stay ASCII but still move to the left end, so they are the
  // first two bytes of the result.
  EXPECT_EQ(shape("سطح 12", true, false).substr(0, 2), "12");
}

// A line that opens with a Latin letter is laid out from the left and one that opens with a
// Persian letter from the right, while each run keeps its own direction. So "Level 5" stays at the
// left and only the Persian word after it is reversed, whereas "World" after a Persian word moves
// to the left end. In the bracket case the logical opening bracket lands at the right end and is
// therefore drawn as a closing one.
TEST(Shaper, MixedDirectionLinesKeepEachRunReadable) {
  struct Case {
    const char* name;
    const char* logical;
    std::u32string visual;
  } cases[] = {
      {"Persian then Latin",
       "سلام World",
       {U'W', U'o', U'r', U'l', U'd', U' ', 0xFEE1, 0xFEFC, 0xFEB3}},
      {"Latin phrase inside Persian",
       "من Game Over شدم",
       {0xFEE1, 0xFEAA, 0xFEB7, U' ', U'G', U'a', U'm', U'e', U' ', U'O', U'v', U'e', U'r', U' ',
        0xFEE6, 0xFEE3}},
      {"Latin-only line stays left to right", "Hello!", {U'H', U'e', U'l', U'l', U'o', U'!'}},
      {"line starting in Latin reads left to right",
       "Level 5 است",
       {U'L', U'e', U'v', U'e', U'l', U' ', 0x06F5, U' ', 0xFE96, 0xFEB3, 0xFE8D}},
      {"brackets are mirrored in right-to-left text",
       "(سلام)",
       {U'(', 0xFEE1, 0xFEFC, 0xFEB3, U')'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hex(toCodePoints(persianDisplayFix(c.logical))), hex(c.visual));
  }
}

TEST(Shaper, EachLineIsReorderedOnItsOwn) {
  // Reordering the two lines as one paragraph would swap them.
  EXPECT_EQ(hex(toCodePoints(persianDisplayFix("سلام\nمن"))),
            hex({0xFEE1, 0xFEFC, 0xFEB3, U'\n', 0xFEE6, 0xFEE3}));
  // A CRLF pair counts as one line break and comes out as a bare line feed.
  EXPECT_EQ(persianDisplayFix("a\r\nb"), "a\nb");
  // The empty line between two paragraphs survives, and neither neighbour is affected by the
  // other.
  EXPECT_EQ(persianDisplayFix("من\n\nمن"),
            persianDisplayFix("من") + "\n\n" + persianDisplayFix("من"));
}

TEST(Shaper, DiacriticsStayOnTheirLetterOrAreRemoved) {
  const std::u32string beh_fatha_beh{kBeh, 0x064E, kBeh};
  // The mark follows its letter so it is drawn over it, and does not break joining.
  EXPECT_EQ(hex(shape(beh_fatha_beh, true, true)), hex({kBehFinal, kBehInitial, 0x064E}));
  // With the first flag off the fatha is gone, yet the two behs still join across the place where
  // it stood.
  EXPECT_EQ(hex(shape(beh_fatha_beh, false, true)), hex({kBehFinal, kBehInitial}));
  const std::u32string shadda_kasra{kBeh, 0x0651, 0x0650};
  // Two marks on one letter keep their logical order after it, shadda before kasra, although the
  // letters themselves are reversed.
  EXPECT_EQ(hex(shape(shadda_kasra, true, true)), hex({kBehIsolated, 0x0651, 0x0650}));
  EXPECT_EQ(hex(shape(shadda_kasra, false, true)), hex({kBehIsolated}));
}

// The ZWNJ also cuts the link on its far side, so the reh after it is isolated at FEAD. Six
// logical code points give five drawn ones.
TEST(Shaper, ZeroWidthNonJoinerBreaksJoiningAndIsNotDrawn) {
  // mi-ravam: the yeh before the ZWNJ takes its final form.
  EXPECT_EQ(hex(toCodePoints(persianDisplayFix("می\u200Cروم"))),
            hex({0xFEE1, 0xFEED, 0xFEAD, 0xFBFD, 0xFEE3}));
  // Direction marks steer the order but leave no character behind.
  EXPECT_EQ(hex(toCodePoints(persianDisplayFix("\u200Fab"))), hex({U'a', U'b'}));
}

// Blank input comes back byte for byte: no space is trimmed and no empty line is merged.
TEST(Shaper, EmptyAndBlankTextPassThrough) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"empty", ""},
      {"spaces", "   "},
      {"line feed", "\n"},
      {"blank lines", " \n \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(persianDisplayFix(c.text), c.text);
  }
}

TEST(Shaper, InvalidUtf8IsReplacedAndLogged) {
  testsupport::LogCapture log;
  // FF can never start a UTF-8 sequence and C3 is a lead byte with nothing after it, so two
  // sequences are counted. Each becomes one U+FFFD, and the word between them is still shaped and
  // reversed.
  const std::string shown = persianDisplayFix(
      "\xFF"
      "سلام"
      "\xC3");
  EXPECT_EQ(hex(toCodePoints(shown)),
            hex({kReplacementChar, 0xFEE1, 0xFEFC, 0xFEB3, kReplacementChar}));
  EXPECT_TRUE(log.contains("text: invalid UTF-8, 2 bad sequence(s) replaced by U+FFFD"));
}

TEST(Shaper, BaseLetterUndoesPresentationForms) {
  for (const Forms& f : kPersianAlphabet) {
    SCOPED_TRACE(f.name);
    // Repeated table entries are harmless here, but where a form equals the letter itself, as for
    // the isolated heh with yeh above, baseLetter() must return its argument. The Persian and
    // Arabic yeh stay apart: FBFE gives 06CC and FEF3 gives 064A.
    for (char32_t form : {f.isolated, f.final, f.initial, f.medial}) {
      EXPECT_EQ(baseLetter(form), f.letter);
    }
  }
  // A ligature stands for two letters; the first one, lam, is returned.
  EXPECT_EQ(baseLetter(0xFEFB), U'\u0644');
  // Characters that are not letter forms, such as Latin letters and Persian digits, come back
  // unchanged.
  EXPECT_EQ(baseLetter(U'a'), U'a');
  EXPECT_EQ(baseLetter(0x06F1), 0x06F1U);
}

}  // namespace
}  // namespace quillo::text
