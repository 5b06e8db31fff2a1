/*
 * Converts between UTF-8 bytes and code points and cuts UTF-8 text at code-point boundaries. The
 * decoding, counting, trimming and substring functions share one decoder, which moves the caller's
 * byte position past what it read. It moves at least one byte on each call, so the loops here end
 * on malformed input too. Encoding goes through a single append function that replaces values
 * UTF-8 cannot carry.
 */
#include "text/utf8.hpp"

#include <spdlog/spdlog.h>

namespace quillo::text {

namespace {

// Decodes one code point at `pos`. On an invalid sequence returns U+FFFD and
// advances past its maximal valid prefix (at least one byte), as the Unicode
// standard recommends, so one bad byte never swallows the good text after it.
char32_t decodeOne(std::string_view s, std::size_t& pos, bool& valid) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  valid = true;
  if (b0 < 0x80U) {
    ++pos;
    return b0;
  }
  std::size_t need = 0;
  char32_t cp = 0;
  // These bounds apply to the first continuation byte only; later ones use the full 80 to BF
  // range. Narrowing them rejects a bad form at its second byte: in E0 80 80 the first 80 is below
  // A0, so decoding resumes there and the text yields three replacements.
  unsigned char lo = 0x80U;
  unsigned char hi = 0xBFU;
  // C0 and C1 are left out because they could only start overlong forms of values below 0x80; they
  // take the invalid branch.
  if (b0 >= 0xC2U && b0 <= 0xDFU) {
    need = 1;
    cp = b0 & 0x1FU;
  } else if (b0 >= 0xE0U && b0 <= 0xEFU) {
    need = 2;
    cp = b0 & 0x0FU;
    if (b0 == 0xE0U) {
      lo = 0xA0U;  // overlong below U+0800
    } else if (b0 == 0xEDU) {
      hi = 0x9FU;  // surrogates
    }
  } else if (b0 >= 0xF0U && b0 <= 0xF4U) {
    need = 3;
    cp = b0 & 0x07U;
    if (b0 == 0xF0U) {
      lo = 0x90U;  // overlong below U+10000
    } else if (b0 == 0xF4U) {
      hi = 0x8FU;  // above U+10FFFF
    }
  } else {
    ++pos;
    valid = false;
    return kReplacementChar;
  }
  std::size_t i = pos + 1;
  for (std::size_t k = 0; k < need; ++k, ++i) {
    if (i >= s.size()) {
      pos = i;
      valid = false;
      return kReplacementChar;
    }
    const auto b = static_cast<unsigned char>(s[i]);
    const unsigned char min = k == 0 ? lo : 0x80U;
    const unsigned char max = k == 0 ? hi : 0xBFU;
    // The offending byte is not consumed, since it may start a good character: E2 41 gives U+FFFD
    // and then 'A'.
    if (b < min || b > max) {
      pos = i;
      valid = false;
      return kReplacementChar;
    }
    // Each continuation byte adds six bits. For DB 8C the lead leaves 0x1B, and (0x1B << 6) | 0x0C
    // gives 0x6CC.
    cp = (cp << 6) | (b & 0x3FU);
  }
  pos = i;
  return cp;
}

}  // namespace

Utf8Decoded decodeUtf8(std::string_view utf8) {
  Utf8Decoded result;
  // A code point takes at least one byte, so the byte count is an upper bound and the string does
  // not reallocate.
  result.code_points.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    bool valid = true;
    result.code_points.push_back(decodeOne(utf8, pos, valid));
    if (!valid) {
      ++result.invalid_sequences;
    }
  }
  return result;
}

std::u32string toCodePoints(std::string_view utf8) {
  Utf8Decoded decoded = decodeUtf8(utf8);
  if (decoded.invalid_sequences > 0) {
    spdlog::warn("text: invalid UTF-8, {} bad sequence(s) replaced by U+FFFD",
                 decoded.invalid_sequences);
  }
  // The explicit move is needed because a member of a local is not moved implicitly on return.
  return std::move(decoded.code_points);
}

// The mirror of the decoder: the lead byte carries the top bits and each later byte six more.
// U+06CC falls in the two-byte range and becomes 0xC0 | 0x1B = DB, then 0x80 | 0x0C = 8C.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFFU || (cp >= 0xD800U && cp <= 0xDFFFU)) {
    cp = kReplacementChar;
  }
  if (cp < 0x80U) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800U) {
    out.push_back(static_cast<char>(0xC0U | (cp >> 6)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  } else if (cp < 0x10000U) {
    out.push_back(static_cast<char>(0xE0U | (cp >> 12)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 6) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  } else {
    out.push_back(static_cast<char>(0xF0U | (cp >> 18)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 12) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | ((cp >> 6) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
  }
}

std::string toUtf8(std::u32string_view code_points) {
  std::string out;
  // Two bytes per code point is only a starting guess; longer forms make the string grow.
  out.reserve(code_points.size() * 2);
  for (char32_t cp : code_points) {
    appendUtf8(out, cp);
  }
  return out;
}

std::string toUtf8(char32_t code_point) {
  std::string out;
  appendUtf8(out, code_point);
  return out;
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
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trimSpace(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    std::size_t next = begin;
    bool valid = true;
    const char32_t cp = decodeOne(utf8, next, valid);
    if (!valid || !isSpace(cp)) {
      break;
    }
    begin = next;
  }
  std::size_t end = utf8.size();
  while (end > begin) {
    // Back to the lead byte of the last code point.
    std::size_t start = end - 1;
    // Stops at `begin`, so the backward walk cannot enter the prefix already trimmed.
    while (start > begin && (static_cast<unsigned char>(utf8[start]) & 0xC0U) == 0x80U) {
      --start;
    }
    std::size_t next = start;
    bool valid = true;
    const char32_t cp = decodeOne(utf8, next, valid);
    // The decoded character must end exactly at `end`. With a space followed by a stray 0x80, the
    // walk reaches the space but decoding stops one byte short, so the tail is kept.
    if (!valid || next != end || !isSpace(cp)) {
      break;
    }
    end = start;
  }
  return utf8.substr(begin, end - begin);
}

std::size_t codePointLength(std::string_view utf8) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    bool valid = true;
    decodeOne(utf8, pos, valid);
    ++count;
  }
  return count;
}

std::string codePointSubstr(std::string_view utf8, std::size_t start, std::size_t count) {
  std::size_t pos = 0;
  std::size_t index = 0;
  bool valid = true;
  while (pos < utf8.size() && index < start) {
    decodeOne(utf8, pos, valid);
    ++index;
  }
  const std::size_t begin = pos;
  std::size_t taken = 0;
  while (pos < utf8.size() && taken < count) {
    decodeOne(utf8, pos, valid);
    ++taken;
  }
  // Copies the original bytes, so invalid sequences inside the range stay as they were and are not
  // turned into U+FFFD.
  return std::string(utf8.substr(begin, pos - begin));
}

}  // namespace quillo::text
