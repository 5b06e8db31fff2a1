#include "password.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace quillo::devserver {
namespace {

constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

// The high nibble comes first: the byte 0xaf becomes "af".
std::string toHex(const unsigned char* data, std::size_t n) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(kHex[data[i] >> 4]);
    out.push_back(kHex[data[i] & 0x0f]);
  }
  return out;
}

// Refuses odd lengths and any pair that is not two hex digits: in "4g" from_chars stops after the
// 4, so ptr falls short. On false, out may hold the bytes read so far.
bool fromHex(std::string_view hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2 != 0) {
    return false;
  }
  out.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (ec != std::errc() || ptr != hex.data() + i + 2) {
      return false;
    }
    out.push_back(static_cast<unsigned char>(value));
  }
  return true;
}

// OpenSSL reports success as 1. out must have room for kHashBytes.
bool derive(std::string_view password, const unsigned char* salt, std::size_t salt_len,
            int iterations, unsigned char* out) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                           static_cast<int>(salt_len), iterations, EVP_sha256(),
                           static_cast<int>(kHashBytes), out) == 1;
}

}  // namespace

std::string randomHex(std::size_t n_bytes) {
  std::vector<unsigned char> bytes(n_bytes);
  // The buffer holds usable random bytes only when the call returns 1, hence the throw.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw std::runtime_error("secure random generator failed");
  }
  return toHex(bytes.data(), bytes.size());
}

std::string PasswordHasher::hash(std::string_view password) const {
  unsigned char salt[kSaltBytes];
  unsigned char digest[kHashBytes];
  if (RAND_bytes(salt, sizeof salt) != 1 ||
      !derive(password, salt, sizeof salt, iterations_, digest)) {
    throw std::runtime_error("password hashing failed");
  }
  return "pbkdf2-sha256$" + std::to_string(iterations_) + "$" + toHex(salt, sizeof salt) + "$" +
         toHex(digest, sizeof digest);
}

int PasswordHasher::iterationsOf(std::string_view record) {
  constexpr std::string_view kPrefix = "pbkdf2-sha256$";
  if (!record.starts_with(kPrefix)) {
    return 0;
  }
  record.remove_prefix(kPrefix.size());
  const auto end = record.find('$');
  int iterations = 0;
  auto [ptr, ec] =
      std::from_chars(record.data(), record.data() + std::min(end, record.size()), iterations);
  return ec == std::errc() ? iterations : 0;
}

bool PasswordHasher::needsRehash(std::string_view record) const {
  return iterationsOf(record) < iterations_;
}

bool PasswordHasher::verify(std::string_view password, std::string_view record) {
  constexpr std::string_view kPrefix = "pbkdf2-sha256$";
  if (!record.starts_with(kPrefix)) {
    return false;
  }
  record.remove_prefix(kPrefix.size());
  auto d1 = record.find('$');
  if (d1 == std::string_view::npos) {
    return false;
  }
  auto d2 = record.find('$', d1 + 1);
  if (d2 == std::string_view::npos) {
    return false;
  }
  int iterations = 0;
  auto iter_text = record.substr(0, d1);
  auto [ptr, ec] =
      std::from_chars(iter_text.data(), iter_text.data() + iter_text.size(), iterations);
  // The upper bound keeps a damaged record from tying up the thread in a very long derivation.
  if (ec != std::errc() || iterations < 1 || iterations > 10'000'000) {
    return false;
  }
  std::vector<unsigned char> salt;
  std::vector<unsigned char> expected;
  // The digest length is checked here because the comparison at the end reads exactly kHashBytes
  // from expected.
  if (!fromHex(record.substr(d1 + 1, d2 - d1 - 1), salt) ||
      !fromHex(record.substr(d2 + 1), expected) || expected.size() != kHashBytes) {
    return false;
  }
  unsigned char digest[kHashBytes];
  if (!derive(password, salt.data(), salt.size(), iterations, digest)) {
    return false;
  }
  return CRYPTO_memcmp(digest, expected.data(), kHashBytes) == 0;
}

}  // namespace quillo::devserver
