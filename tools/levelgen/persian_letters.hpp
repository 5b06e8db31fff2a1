#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillo::levelgen {

// The 33 letters a wheel can show, in alphabetical order ("آ" is its own
// letter). Letter multisets are counted over these indexes.
inline constexpr std::u32string_view kWheelLetters = U"اآبپتثجچحخدذرزژسشصضطظعغفقکگلمنوهی";
inline constexpr std::size_t kLetterCount = 33;
static_assert(kWheelLetters.size() == kLetterCount);

// Index of a wheel letter, or -1 for any other character.
int letterIndex(char32_t c);

// Maps Arabic yeh and kaf to the Persian forms and trims white space; nothing
// when the word holds anything a wheel cannot show (ZWNJ, hamza forms, alef
// maksura, diacritics, digits, Latin letters).
std::optional<std::u32string> normalizeWord(std::u32string_view raw);

inline constexpr char32_t kZwnj = U'\u200C';

// The letters a wheel shows for a written form: ZWNJ dropped and a hamza
// written as its bare seat (قهوه‌ای → قهوهای، تأمین → تامین، رئیس
// → رییس).
std::u32string wheelSpelling(std::u32string_view written);

// A written form a player may be shown for a word: the wheel letters with
// ZWNJ between parts and hamza on its seat, Arabic yeh and kaf mapped and
// white space trimmed. Nothing when its wheel spelling is not a word a wheel
// can show, or a ZWNJ starts, ends or doubles.
std::optional<std::u32string> normalizeDisplay(std::u32string_view raw);

// Letter counts of a word over the wheel alphabet, with a bit mask of the
// letters present for a quick subset test.
struct LetterCounts {
  std::array<std::uint8_t, kLetterCount> counts{};
  std::uint64_t mask = 0;

  static LetterCounts of(std::u32string_view word);

  // Says whether every letter of `word` is available here as often as used.
  bool canSpell(const LetterCounts& word) const;
};

}  // namespace quillo::levelgen
