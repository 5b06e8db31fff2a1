#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

// Element-type codes of the packed arrays.
enum class ArrayType : std::uint8_t {
  Float = 0,
  Int32 = 1,
  Bool = 2,
  String = 3,
  Vector2 = 4,
  Vector3 = 5,
  Quaternion = 6,
  Color = 7,
};

// Arrays kept in one settings value each. Float and bool arrays are packed
// bytes in Base64 in the plain store (the player record's backup); string
// arrays are a Base64 length header, "|", then the strings, kept through the
// scrambling wrapper. Damaged values read as empty arrays after a log line that
// names the key; a refused write leaves the stored value as it was.
class PrefsArrays {
 public:
  // Encodings, without touching a store.
  static std::string EncodeFloatArray(std::span<const float> values);
  static std::string EncodeBoolArray(const std::vector<bool>& values);
  static std::vector<float> DecodeFloatArray(std::string_view key, std::string_view text);
  static std::vector<bool> DecodeBoolArray(std::string_view key, std::string_view text);
  // Returns the stored text, or nullopt (logged) when the array breaks a writing rule.
  static std::optional<std::string> EncodeStringArray(
      std::string_view key, std::span<const std::optional<std::string>> values);
  static std::vector<std::string> DecodeStringArray(std::string_view key, std::string_view text);

  // Plain store.
  static void SetFloatArray(std::string_view key, std::span<const float> values);
  static std::vector<float> GetFloatArray(std::string_view key);
  static void SetBoolArray(std::string_view key, const std::vector<bool>& values);
  static std::vector<bool> GetBoolArray(std::string_view key);

  // Scrambling wrapper. Returns true when the array was written.
  static bool SetStringArray(std::string_view key, std::span<const std::string> values);
  // Same, for callers whose entries may be missing (a missing entry refuses the write).
  static bool SetStringArray(std::string_view key,
                             std::span<const std::optional<std::string>> values);
  static std::vector<std::string> GetStringArray(std::string_view key);

  // Returns the number of characters (code points) of UTF-8 text; a byte that
  // starts no valid sequence counts as one character.
  static std::size_t CharacterCount(std::string_view text);
};

}  // namespace quillo
