#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Bytes = std::vector<std::uint8_t>;
using Digest32 = std::array<std::uint8_t, 32>;

// The few cryptographic primitives the stores and files need, over OpenSSL, so
// nothing above the platform layer includes OpenSSL headers.
class Crypto {
 public:
  // Returns HMAC-SHA256 of data under key.
  static Digest32 hmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);
  // Returns SHA-256 of data.
  static Digest32 sha256(std::span<const std::uint8_t> data);
  // Fills out with bytes from the OS's secure generator; false when it fails.
  static bool randomBytes(std::span<std::uint8_t> out);
  // Compares without leaking where the first difference is.
  static bool equalConstantTime(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

  static std::span<const std::uint8_t> view(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
};

// Standard Base64 (RFC 4648 alphabet, with padding).
class Base64 {
 public:
  static std::string encode(std::span<const std::uint8_t> bytes);
  // Returns false for text that is not canonical padded Base64.
  static bool decode(std::string_view text, Bytes& out);
};

// Lower-case hexadecimal.
class Hex {
 public:
  static std::string encode(std::span<const std::uint8_t> bytes);
  static bool decode(std::string_view text, Bytes& out);
};

}  // namespace platform
