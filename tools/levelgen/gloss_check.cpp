#include "gloss_check.hpp"

#include <algorithm>
#include <vector>

#include "persian_letters.hpp"
#include "utf8.hpp"

namespace quillo::levelgen {
namespace {

// Endings that leave the word itself in the gloss: ezafe, indefinite,
// plural, adjective and noun endings.
const std::vector<std::u32string> kGlossEndings = {U"ی",  U"یی", U"ای",  U"ها",  U"های",
                                                   U"ان", U"گی", U"گین", U"گینی"};

bool isGlossLetter(char32_t c) {
  return letterIndex(c) >= 0 || c == kZwnj || c == U'\u0623' || c == U'\u0624' || c == U'\u0626' ||
         c == U'\u064A' || c == U'\u0643';
}

std::vector<std::u32string> glossTokens(const std::u32string& gloss) {
  std::vector<std::u32string> out;
  std::u32string token;
  for (const char32_t c : gloss) {
    if (isGlossLetter(c)) {
      token.push_back(c);
    } else if (c != U'\u064E' && c != U'\u0650' && c != U'\u064F') {  // a vowel mark stays inside
      if (!token.empty()) {
        out.push_back(wheelSpelling(token));
      }
      token.clear();
    }
  }
  if (!token.empty()) {
    out.push_back(wheelSpelling(token));
  }
  return out;
}

}  // namespace

std::optional<std::string> glossFault(const std::u32string& word, const std::string& gloss) {
  const auto text = decodeUtf8(gloss);
  if (!text) {
    return "the gloss is not UTF-8";
  }
  // «وارونه» is wrong anywhere; the word itself only in the main sense, as a
  // second sense may be named by the phrase it is used in (دوش «شانه؛ دوش حمام»).
  if (text->find(U"وارونه") != std::u32string::npos) {
    return "«وارونه» means upside down; an opposite is «ضدِ»";
  }
  const std::u32string bare = wheelSpelling(word);
  for (const auto& token : glossTokens(text->substr(0, text->find(U'؛')))) {
    if (token == bare) {
      return "the gloss repeats its word";
    }
    // Two-letter words are too often a part of other words to judge.
    if (bare.size() >= 3 && token.size() > bare.size() && token.starts_with(bare) &&
        std::find(kGlossEndings.begin(), kGlossEndings.end(), token.substr(bare.size())) !=
            kGlossEndings.end()) {
      return "the gloss repeats its word with an ending";
    }
  }
  return std::nullopt;
}

}  // namespace quillo::levelgen
