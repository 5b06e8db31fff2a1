/*
 * Converts between UTF-8 and code points and trims white space. Decoding and trimming share one
 * step function, which checks a single sequence and moves the index past it. That function moves
 * on by at least one byte even when it fails, so the decoding loop ends on malformed input too.
 */
#include "wordstack/utf8.hpp"

#include <cstdint>

namespace quillo::wordstack {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Reads one code point at text[i], advancing i; returns false for a malformed sequence.
bool nextCodePoint(std::string_view text, std::size_t& i, char32_t& out) {
  const auto lead = static_cast<unsigned char>(text[i]);
  // extra is the number of continuation bytes, and min the smallest value that needs this length.
  // C1 81 would give 0x41, below 0x80, and is refused as overlong.
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    out = lead;
    ++i;
    return true;
  }
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
    min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
    min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
    min = 0x10000;
  } else {
    ++i;
    return false;
  }
  // A cut-off sequence skips only its lead byte, so the bytes after it are examined again, each on
  // its own.
  if (i + static_cast<std::size_t>(extra) >= text.size()) {
    ++i;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    // Each continuation byte adds six bits: E2 80 A2 goes from 0x2 to 0x80 to 0x2022.
    cp = (cp << 6) | (b & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  // Overlong forms, surrogates and values past U+10FFFF are not text.
  if (cp < min || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    return false;
  }
  out = cp;
  return true;
}

bool isSpace(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      // The range stops before U+200C, the zero-width non-joiner, so trimming leaves that
      // character in place.
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::u32string decodeUtf8(std::string_view text, bool* valid) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is enough room.
  out.reserve(text.size());
  bool ok = true;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    if (nextCodePoint(text, i, cp)) {
      out.push_back(cp);
    } else {
      out.push_back(kReplacement);
      ok = false;
    }
  }
  if (valid) {
    *valid = ok;
  }
  return out;
}

std::string encodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // U+0633 splits into 0x18 and 0x33 and becomes D8 B3.
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return out;
}

std::string encodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char32_t c : text) {
    out += encodeUtf8(c);
  }
  return out;
}

// Each U+FFFD put in for malformed input counts as one.
int utf8Length(std::string_view text) {
  return static_cast<int>(decodeUtf8(text).size());
}

std::string_view trimText(std::string_view text) {
  // Walk code points so that a multi-byte space is removed whole.
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    char32_t cp = 0;
    if (!nextCodePoint(text, next, cp) || !isSpace(cp)) {
      break;
    }
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Find the start of the last code point.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    std::size_t next = start;
    char32_t cp = 0;
    // The last character must end exactly at end. For a space followed by a stray 0x80, the space
    // decodes but stops one byte short, so nothing is trimmed.
    if (!nextCodePoint(text, next, cp) || next != end || !isSpace(cp)) {
      break;
    }
    end = start;
  }
  // The result points into the caller's text and is valid only as long as that text is.
  return text.substr(begin, end - begin);
}

}  // namespace quillo::wordstack
