#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/geometry.hpp"

namespace quillo::text {

// Per-letter position table for a letter tile's text: some glyphs of the font
// sit off centre in a tile, so the tile's text is moved to a local position
// chosen for that letter. The letters and positions are scene data tied to the
// font. The Arabic and Persian yeh count as one letter, and a presentation form
// matches the letter it stands for, so a tile may pass its shown text as well.
class TextFontFixer {
 public:
  TextFontFixer() = default;

  // Pairs `arabicLeter[i]` with `Pos[i]`; extra entries on either side are
  // ignored with a log line.
  TextFontFixer(std::vector<char32_t> arabicLeter, std::vector<engine::Vec2> Pos);

  // Returns the local position for `letter` (the first matching entry), or
  // nothing when the text is to stay where it is.
  std::optional<engine::Vec2> FixTextFont(char32_t letter) const;

  // Same for a letter given as UTF-8 text (its first code point; nothing when empty).
  std::optional<engine::Vec2> FixTextFont(std::string_view letter) const;

  const std::vector<char32_t>& letters() const { return arabicLeter_; }
  const std::vector<engine::Vec2>& positions() const { return Pos_; }

 private:
  std::vector<char32_t> arabicLeter_;
  std::vector<engine::Vec2> Pos_;
};

}  // namespace quillo::text
