#include "persian_letters.hpp"

namespace quillo::levelgen {

int letterIndex(char32_t c) {
  const auto pos = kWheelLetters.find(c);
  return pos == std::u32string_view::npos ? -1 : static_cast<int>(pos);
}

std::optional<std::u32string> normalizeWord(std::u32string_view raw) {
  auto isSpace = [](char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; };
  while (!raw.empty() && isSpace(raw.front())) {
    raw.remove_prefix(1);
  }
  while (!raw.empty() && isSpace(raw.back())) {
    raw.remove_suffix(1);
  }
  if (raw.empty()) {
    return std::nullopt;
  }
  std::u32string out;
  out.reserve(raw.size());
  for (char32_t c : raw) {
    // Must come before the index check, which would reject the Arabic forms.
    if (c == U'\u064A') {
      c = U'\u06CC';  // Arabic yeh -> Persian yeh
    } else if (c == U'\u0643') {
      c = U'\u06A9';  // Arabic kaf -> Persian kaf
    }
    if (letterIndex(c) < 0) {
      return std::nullopt;
    }
    out.push_back(c);
  }
  return out;
}

std::u32string wheelSpelling(std::u32string_view written) {
  std::u32string out;
  out.reserve(written.size());
  for (char32_t c : written) {
    switch (c) {
      case kZwnj:
        continue;
      case U'\u0623':  // أ
        c = U'ا';
        break;
      case U'\u0624':  // ؤ
        c = U'و';
        break;
      case U'\u0626':  // ئ
        c = U'ی';
        break;
      default:
        break;
    }
    out.push_back(c);
  }
  return out;
}

std::optional<std::u32string> normalizeDisplay(std::u32string_view raw) {
  auto isSpace = [](char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n'; };
  while (!raw.empty() && isSpace(raw.front())) {
    raw.remove_prefix(1);
  }
  while (!raw.empty() && isSpace(raw.back())) {
    raw.remove_suffix(1);
  }
  if (raw.empty() || raw.front() == kZwnj || raw.back() == kZwnj ||
      raw.find(U"\u200C\u200C") != std::u32string_view::npos) {
    return std::nullopt;
  }
  std::u32string out(raw);
  for (char32_t& c : out) {
    if (c == U'\u064A') {
      c = U'\u06CC';
    } else if (c == U'\u0643') {
      c = U'\u06A9';
    }
  }
  if (!normalizeWord(wheelSpelling(out))) {
    return std::nullopt;
  }
  return out;
}

LetterCounts LetterCounts::of(std::u32string_view word) {
  LetterCounts lc;
  for (const char32_t c : word) {
    const int i = letterIndex(c);
    if (i >= 0) {
      ++lc.counts[static_cast<std::size_t>(i)];
      // Indexes run to 32, so the shifted one has to be 64 bits wide.
      lc.mask |= std::uint64_t{1} << i;
    }
  }
  return lc;
}

bool LetterCounts::canSpell(const LetterCounts& word) const {
  if ((word.mask & ~mask) != 0) {
    return false;
  }
  // The mask ignores repeats: a word with two of a letter passes it against a wheel with one, and
  // fails here as 2 > 1.
  for (std::size_t i = 0; i < kLetterCount; ++i) {
    if (word.counts[i] > counts[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace quillo::levelgen
