#pragma once

#include <string>
#include <string_view>

namespace quillo::devserver {

// Salted password hashing (PBKDF2-HMAC-SHA256). The stored record carries its own
// iteration count and salt, "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", so
// the cost can be raised later without breaking stored accounts.
class PasswordHasher {
 public:
  explicit PasswordHasher(int iterations = 600000) : iterations_(iterations) {}

  // Returns a new record for the password with a fresh random salt.
  std::string hash(std::string_view password) const;
  // Returns true when the password matches the record (constant-time compare).
  static bool verify(std::string_view password, std::string_view record);
  // True when the record was made with fewer iterations than this hasher uses.
  bool needsRehash(std::string_view record) const;
  // The iteration count a record carries; 0 when it is not a record.
  static int iterationsOf(std::string_view record);

 private:
  int iterations_;
};

// Returns n random bytes from the system's secure generator as lower-case hex.
std::string randomHex(std::size_t n_bytes);

}  // namespace quillo::devserver
