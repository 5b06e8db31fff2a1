/*
 * Packs whole arrays into single text values and unpacks them again. The encoders write a type
 * byte first, and the decoders check it along with the sizes before they use the data, returning
 * an empty array when something does not fit. Float and bool arrays are Base64 blocks in the plain
 * store. String arrays carry a Base64 header of character counts followed by the joined text, in
 * the scrambled store. Writing and reading must count characters by the same rule, charLength, or
 * the joined text would be cut in the wrong places.
 */
#include "player/prefs_arrays.hpp"

#include <cstring>

#include <spdlog/spdlog.h>

#include "platform/crypto.hpp"
#include "platform/settings.hpp"

namespace quillo {
namespace {

// Each length is stored in one header byte, so 255 is the largest that fits; 256 would be stored
// as 0.
constexpr std::size_t kMaxStringChars = 255;

// Returns the byte length of the character starting at text[pos]; a broken
// sequence is one byte long, so counting and cutting always agree. This is the
// stored arrays' own counting rule, not a decoder: saved headers were counted
// with it, so it stays as it is even where text/ would group broken bytes.
std::size_t charLength(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t len = 1;
  // Bytes 80 to BF only continue a UTF-8 character, and C0, C1 and F5 to FF cannot start one, so
  // they keep length 1.
  if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
  }
  // A sequence cut off by the end of the text is counted byte by byte, which also keeps the loop
  // below inside the text.
  if (len == 1 || pos + len > text.size()) {
    return 1;
  }
  for (std::size_t i = 1; i < len; ++i) {
    // Continuation bytes have the form 10xxxxxx. C3 A9 passes and gives 2, while C3 41 gives 1 and
    // the 41 is then counted by itself.
    if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) {
      return 1;
    }
  }
  return len;
}

void logCorrupt(std::string_view key) {
  spdlog::warn("Corrupt preference file for {}", key);
}

}  // namespace

std::size_t PrefsArrays::CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += charLength(text, pos)) {
    ++count;
  }
  return count;
}

std::string PrefsArrays::EncodeFloatArray(std::span<const float> values) {
  platform::Bytes block;
  block.reserve(1 + 4 * values.size());
  block.push_back(static_cast<std::uint8_t>(ArrayType::Float));
  for (float v : values) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) {
      // The lowest byte goes first whatever the machine's byte order: 1.0f has the bits 3F800000
      // and is stored as 00 00 80 3F.
      block.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
  }
  return platform::Base64::encode(block);
}

std::string PrefsArrays::EncodeBoolArray(const std::vector<bool>& values) {
  const auto count = static_cast<std::uint32_t>(values.size());
  // One type byte, four count bytes, then eight flags to a byte, rounded up. Ten flags need 5 + 2
  // = 7 bytes.
  platform::Bytes block(5 + (values.size() + 7) / 8, 0);
  block[0] = static_cast<std::uint8_t>(ArrayType::Bool);
  for (int i = 0; i < 4; ++i) {
    block[1 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> (8 * i));
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i]) {
      // Flag 9 lands in byte 5 + 1 = 6 at bit 1; the unused high bits of the last byte stay 0.
      block[5 + i / 8] = static_cast<std::uint8_t>(block[5 + i / 8] | (1u << (i % 8)));
    }
  }
  return platform::Base64::encode(block);
}

std::vector<float> PrefsArrays::DecodeFloatArray(std::string_view key, std::string_view text) {
  platform::Bytes block;
  // After the type byte the size must be a whole number of floats: 9 bytes hold two, 8 bytes are
  // refused. A type byte alone is a valid empty array.
  if (!platform::Base64::decode(text, block) || block.empty() || (block.size() - 1) % 4 != 0) {
    logCorrupt(key);
    return {};
  }
  if (block[0] != static_cast<std::uint8_t>(ArrayType::Float)) {
    spdlog::warn("{} is not a Float array", key);
    return {};
  }
  std::vector<float> out((block.size() - 1) / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::uint32_t bits = 0;
    for (std::size_t b = 0; b < 4; ++b) {
      bits |= std::uint32_t{block[1 + 4 * i + b]} << (8 * b);
    }
    std::memcpy(&out[i], &bits, 4);
  }
  return out;
}

std::vector<bool> PrefsArrays::DecodeBoolArray(std::string_view key, std::string_view text) {
  platform::Bytes block;
  if (!platform::Base64::decode(text, block) || block.size() < 5) {
    logCorrupt(key);
    return {};
  }
  if (block[0] != static_cast<std::uint8_t>(ArrayType::Bool)) {
    spdlog::warn("{} is not a boolean array", key);
    return {};
  }
  std::uint32_t count = 0;
  // The count is stored because the bytes alone cannot tell ten flags from sixteen.
  for (std::size_t i = 0; i < 4; ++i) {
    count |= std::uint32_t{block[1 + i]} << (8 * i);
  }
  // A count larger than the bits present would read past the block.
  if (count > (block.size() - 5) * 8) {
    logCorrupt(key);
    return {};
  }
  std::vector<bool> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = ((block[5 + i / 8] >> (i % 8)) & 1u) != 0;
  }
  return out;
}

std::optional<std::string> PrefsArrays::EncodeStringArray(
    std::string_view key, std::span<const std::optional<std::string>> values) {
  if (values.empty()) {
    spdlog::warn("The string array cannot have 0 entries when setting {}", key);
    return std::nullopt;
  }
  platform::Bytes header;
  // The header holds the type byte and one length for each string.
  header.reserve(values.size() + 1);
  header.push_back(static_cast<std::uint8_t>(ArrayType::String));
  std::string body;
  for (const auto& value : values) {
    if (!value) {
      spdlog::warn("Can't save null entries in the string array when setting {}", key);
      return std::nullopt;
    }
    const std::size_t chars = CharacterCount(*value);
    if (chars > kMaxStringChars) {
      spdlog::warn("Strings cannot be longer than 255 characters when setting {}", key);
      return std::nullopt;
    }
    header.push_back(static_cast<std::uint8_t>(chars));
    body += *value;
  }
  // The strings "ab" and "é" give the header bytes 3, 2, 1 and the text "AwIB|abé". Lengths count
  // characters, so "é" is 1 although it takes two bytes.
  return platform::Base64::encode(header) + "|" + body;
}

std::vector<std::string> PrefsArrays::DecodeStringArray(std::string_view key,
                                                        std::string_view text) {
  // Base64 has no "|" in its alphabet, so the first one ends the header and the strings may
  // contain more of them. Even a header of one byte takes four Base64 characters.
  const std::size_t bar = text.find('|');
  if (bar == std::string_view::npos || bar < 4) {
    logCorrupt(key);
    return {};
  }
  platform::Bytes header;
  if (!platform::Base64::decode(text.substr(0, bar), header) || header.empty()) {
    logCorrupt(key);
    return {};
  }
  if (header[0] != static_cast<std::uint8_t>(ArrayType::String)) {
    spdlog::warn("{} is not a string array", key);
    return {};
  }
  const std::string_view body = text.substr(bar + 1);
  std::vector<std::string> out;
  out.reserve(header.size() - 1);
  std::size_t pos = 0;
  for (std::size_t i = 1; i < header.size(); ++i) {
    const std::size_t start = pos;
    for (std::size_t c = 0; c < header[i]; ++c) {
      // The header promises more characters than the body holds, so the whole array is dropped,
      // including strings already cut.
      if (pos >= body.size()) {
        logCorrupt(key);
        return {};
      }
      // Steps over whole characters, so for "AwIB|abé" the second string runs from byte 2 to byte
      // 4.
      pos += charLength(body, pos);
    }
    out.emplace_back(body.substr(start, pos - start));
  }
  return out;
}

void PrefsArrays::SetFloatArray(std::string_view key, std::span<const float> values) {
  platform::Settings::current().plain().setString(key, EncodeFloatArray(values));
}

std::vector<float> PrefsArrays::GetFloatArray(std::string_view key) {
  const auto& plain = platform::Settings::current().plain();
  // A key not written yet is an ordinary case and returns before decoding, so no corruption is
  // logged.
  if (!plain.has(key)) {
    return {};
  }
  return DecodeFloatArray(key, plain.getString(key));
}

void PrefsArrays::SetBoolArray(std::string_view key, const std::vector<bool>& values) {
  platform::Settings::current().plain().setString(key, EncodeBoolArray(values));
}

std::vector<bool> PrefsArrays::GetBoolArray(std::string_view key) {
  const auto& plain = platform::Settings::current().plain();
  if (!plain.has(key)) {
    return {};
  }
  return DecodeBoolArray(key, plain.getString(key));
}

bool PrefsArrays::SetStringArray(std::string_view key,
                                 std::span<const std::optional<std::string>> values) {
  auto text = EncodeStringArray(key, values);
  if (!text) {
    return false;
  }
  platform::Settings::current().scrambled().setString(key, *text);
  return true;
}

bool PrefsArrays::SetStringArray(std::string_view key, std::span<const std::string> values) {
  // The entries are copied into optionals so that both overloads pass through the same length and
  // emptiness checks.
  std::vector<std::optional<std::string>> entries(values.begin(), values.end());
  return SetStringArray(key, std::span<const std::optional<std::string>>(entries));
}

std::vector<std::string> PrefsArrays::GetStringArray(std::string_view key) {
  const auto& wrapper = platform::Settings::current().scrambled();
  if (!wrapper.has(key)) {
    return {};
  }
  return DecodeStringArray(key, wrapper.getString(key));
}

}  // namespace quillo
