#include "word_spelling.hpp"

namespace quillo::devserver {

namespace {

constexpr std::string_view kZwnj = "\u200C";

struct Fold {
  std::string_view from;
  std::string_view to;
};
// Every `from` is a whole two-byte UTF-8 sequence, so a byte-wise match can
// never start inside another character.
constexpr Fold kFolds[] = {
    {"\u064A", "\u06CC"},  // Arabic yeh
    {"\u0649", "\u06CC"},  // alef maksura
    {"\u0643", "\u06A9"},  // Arabic kaf
    {"\u0640", ""},        // tatweel
};

}  // namespace

std::string foldPersianSpelling(std::string_view word) {
  while (word.starts_with(kZwnj)) {
    word.remove_prefix(kZwnj.size());
  }
  while (word.ends_with(kZwnj)) {
    word.remove_suffix(kZwnj.size());
  }
  std::string out;
  out.reserve(word.size());
  for (std::size_t i = 0; i < word.size();) {
    bool folded = false;
    for (const Fold& f : kFolds) {
      if (word.substr(i).starts_with(f.from)) {
        out += f.to;
        i += f.from.size();
        folded = true;
        break;
      }
    }
    if (!folded) {
      out += word[i++];
    }
  }
  return out;
}

}  // namespace quillo::devserver
