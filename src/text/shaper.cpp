#include "text/shaper.hpp"

#include <array>
#include <unordered_map>
#include <vector>

#include <fribidi.h>
#include <spdlog/spdlog.h>

#include "text/digits.hpp"
#include "text/utf8.hpp"

namespace quillo::text {

namespace {

constexpr char32_t kPersianYehCp = U'\u06CC';
constexpr char32_t kArabicYehCp = U'\u064A';

// Arabic-script combining marks (harakat, superscript alef, Quranic marks).
bool isDiacritic(char32_t c) {
  return (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06DC) ||
         (c >= 0x06DF && c <= 0x06E4) || c == 0x06E7 || c == 0x06E8 || (c >= 0x06EA && c <= 0x06ED);
}

// Characters with no glyph of their own; once joining and direction are
// settled, drawing them one glyph per character would only risk empty boxes.
// U+FEFF is also the filler FriBidi leaves where a ligature took two letters.
bool isInvisibleFormat(char32_t c) {
  return c == 0x200C || c == 0x200D || c == 0x200E || c == 0x200F || c == 0x061C ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// The game's font (Vazirmatn) has no isolated heh-with-yeh-above form; the
// plain letter looks the same when it stands alone.
char32_t fontSafeForm(char32_t c) {
  return c == 0xFBA4 ? 0x06C0 : c;
}

// Buffers reused between calls so that shaping a line does not allocate once
// they have grown to the longest line seen.
struct Scratch {
  std::vector<FriBidiChar> chars;
  std::vector<FriBidiCharType> types;
  std::vector<FriBidiBracketType> brackets;
  std::vector<FriBidiLevel> levels;
  std::vector<FriBidiArabicProp> joining;
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

constexpr FriBidiFlags kShapeFlags =
    FRIBIDI_FLAG_SHAPE_MIRRORING | FRIBIDI_FLAG_SHAPE_ARAB_PRES | FRIBIDI_FLAG_SHAPE_ARAB_LIGA;

void shapeLine(std::u32string_view line, bool keepDiacritics, bool arabicIndicDigits,
               std::u32string& out) {
  Scratch& s = scratch();
  s.chars.clear();
  for (char32_t c : line) {
    if (keepDiacritics || !isDiacritic(c)) {
      s.chars.push_back(c);
    }
  }
  if (s.chars.empty()) {
    return;
  }
  const std::size_t n = s.chars.size();
  s.types.resize(n);
  s.brackets.resize(n);
  s.levels.resize(n);
  s.joining.resize(n);
  const auto len = static_cast<FriBidiStrIndex>(n);

  fribidi_get_bidi_types(s.chars.data(), len, s.types.data());
  fribidi_get_bracket_types(s.chars.data(), len, s.types.data(), s.brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_WRTL;
  if (fribidi_get_par_embedding_levels_ex(s.types.data(), s.brackets.data(), len, &direction,
                                          s.levels.data()) == 0) {
    spdlog::warn("text: bidi analysis failed, line shown in logical order");
    out.append(line);
    return;
  }
  // Digits are swapped after the bidi types are taken, so numbers keep the
  // European-number rules ("1403/05/12" stays one left-to-right run).
  if (arabicIndicDigits) {
    for (auto& c : s.chars) {
      c = toDisplayDigit(c);
    }
  }
  fribidi_get_joining_types(s.chars.data(), len, s.joining.data());
  fribidi_join_arabic(s.types.data(), len, s.levels.data(), s.joining.data());
  fribidi_shape(kShapeFlags, s.levels.data(), len, s.joining.data(), s.chars.data());
  if (fribidi_reorder_line(FRIBIDI_FLAG_REORDER_NSM, s.types.data(), len, 0, direction,
                           s.levels.data(), s.chars.data(), nullptr) == 0) {
    spdlog::warn("text: bidi reordering failed, line shown in logical order");
    out.append(line);
    return;
  }
  for (FriBidiChar c : s.chars) {
    if (!isInvisibleFormat(c)) {
      out.push_back(fontSafeForm(c));
    }
  }
}

}  // namespace

std::u32string shape(std::u32string_view text, bool keepDiacritics, bool arabicIndicDigits) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t begin = 0;
  while (true) {
    const std::size_t end = text.find(U'\n', begin);
    std::u32string_view line = text.substr(
        begin, end == std::u32string_view::npos ? std::u32string_view::npos : end - begin);
    if (!line.empty() && line.back() == U'\r') {
      line.remove_suffix(1);
    }
    shapeLine(line, keepDiacritics, arabicIndicDigits, out);
    if (end == std::u32string_view::npos) {
      break;
    }
    out.push_back(U'\n');
    begin = end + 1;
  }
  return out;
}

std::string shape(std::string_view text, bool keepDiacritics, bool arabicIndicDigits) {
  return toUtf8(shape(std::u32string_view(toCodePoints(text)), keepDiacritics, arabicIndicDigits));
}

std::u32string persianDisplayFix(std::u32string_view logical) {
  std::u32string fixed(logical);
  for (auto& c : fixed) {
    if (c == kPersianYehCp) {
      c = kArabicYehCp;
    }
  }
  std::u32string shaped = shape(std::u32string_view(fixed), true, true);
  // The Arabic yeh joins exactly like the Persian one, but its final and
  // isolated forms carry two dots that Persian never writes there ("ماهي").
  // Those two forms go back to the Persian glyphs; the joining forms are the same.
  for (auto& c : shaped) {
    if (c == U'\uFEF1') {
      c = U'\uFBFC';
    } else if (c == U'\uFEF2') {
      c = U'\uFBFD';
    }
  }
  return shaped;
}

std::string persianDisplayFix(std::string_view logical) {
  return toUtf8(persianDisplayFix(std::u32string_view(toCodePoints(logical))));
}

char32_t baseLetter(char32_t c) {
  // Built once from FriBidi's own tables: every letter of the Arabic block in
  // its four positions, between two behs so that dual-joining letters join.
  static const std::unordered_map<char32_t, char32_t> forms = [] {
    std::unordered_map<char32_t, char32_t> map;
    constexpr FriBidiChar kBeh = 0x0628;
    for (FriBidiChar letter = 0x0621; letter <= 0x06FF; ++letter) {
      const std::array<std::vector<FriBidiChar>, 4> contexts = {{
          {letter},
          {letter, kBeh},
          {kBeh, letter},
          {kBeh, letter, kBeh},
      }};
      for (const auto& context : contexts) {
        std::vector<FriBidiChar> chars = context;
        const auto len = static_cast<FriBidiStrIndex>(chars.size());
        std::vector<FriBidiCharType> types(chars.size());
        std::vector<FriBidiLevel> levels(chars.size(), 1);
        std::vector<FriBidiArabicProp> joining(chars.size());
        fribidi_get_bidi_types(chars.data(), len, types.data());
        fribidi_get_joining_types(chars.data(), len, joining.data());
        fribidi_join_arabic(types.data(), len, levels.data(), joining.data());
        fribidi_shape(FRIBIDI_FLAG_SHAPE_ARAB_PRES, levels.data(), len, joining.data(),
                      chars.data());
        for (std::size_t i = 0; i < chars.size(); ++i) {
          if (context[i] == letter && chars[i] != letter) {
            map.emplace(chars[i], letter);
          }
        }
      }
    }
    // Lam-alef ligatures (isolated and final of each alef kind) stand for lam.
    for (char32_t lig = 0xFEF5; lig <= 0xFEFC; ++lig) {
      map.emplace(lig, 0x0644);
    }
    return map;
  }();
  const auto it = forms.find(c);
  return it == forms.end() ? c : it->second;
}

}  // namespace quillo::text
