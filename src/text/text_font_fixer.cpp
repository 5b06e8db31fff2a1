/*
 * Finds a letter's position by scanning two parallel arrays, which the constructor cuts to equal
 * length so that one index is valid in both. Table entries and queried letters are folded the same
 * way before they are compared, and the UTF-8 overload decodes its text and then joins the same
 * scan.
 */
#include "text/text_font_fixer.hpp"

#include <algorithm>
#include <utility>

#include <spdlog/spdlog.h>

#include "text/shaper.hpp"
#include "text/utf8.hpp"

namespace quillo::text {

namespace {

// The display fix turns the Persian yeh into the Arabic one, so scene data
// written with either must match a tile showing either.
char32_t comparable(char32_t c) {
  const char32_t base = baseLetter(c);
  return base == U'\u06CC' ? U'\u064A' : base;
}

}  // namespace

TextFontFixer::TextFontFixer(std::vector<char32_t> arabicLeter, std::vector<engine::Vec2> Pos)
    : arabicLeter_(std::move(arabicLeter)), Pos_(std::move(Pos)) {
  if (arabicLeter_.size() != Pos_.size()) {
    spdlog::warn("text: TextFontFixer has {} letters but {} positions, extra entries ignored",
                 arabicLeter_.size(), Pos_.size());
    // Three letters with two positions keep the first two pairs.
    const std::size_t n = std::min(arabicLeter_.size(), Pos_.size());
    arabicLeter_.resize(n);
    Pos_.resize(n);
  }
}

std::optional<engine::Vec2> TextFontFixer::FixTextFont(char32_t letter) const {
  const char32_t wanted = comparable(letter);
  for (std::size_t i = 0; i < arabicLeter_.size(); ++i) {
    if (comparable(arabicLeter_[i]) == wanted) {
      return Pos_[i];
    }
  }
  return std::nullopt;
}

std::optional<engine::Vec2> TextFontFixer::FixTextFont(std::string_view letter) const {
  const Utf8Decoded decoded = decodeUtf8(letter);
  if (decoded.code_points.empty()) {
    return std::nullopt;
  }
  // Malformed leading bytes decode to U+FFFD, so they are looked up as that character.
  return FixTextFont(decoded.code_points.front());
}

}  // namespace quillo::text
