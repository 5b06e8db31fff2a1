#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillo::devserver {

// What a session ticket vouches for.
struct TicketClaims {
  std::int64_t row = 0;
  std::string playfab_id;
  double expires_utc_sec = 0;
};

// Session tickets that carry their own claims and an HMAC-SHA256 over them,
// so any instance holding the key can check one without a shared table:
//   <PlayFabId>-<row hex>-<expiry ms hex>-<nonce hex>.<signature hex>
// The text starts with the player id, as the hosted service's tickets do, and
// uses only characters that travel in a header unchanged.
class TicketSigner {
 public:
  explicit TicketSigner(std::string key) : key_(std::move(key)) {}

  std::string issue(const TicketClaims& claims) const;
  // The claims of a well-formed, correctly signed ticket that has not expired.
  std::optional<TicketClaims> check(std::string_view ticket, double now_utc_sec) const;

 private:
  std::string sign(std::string_view payload) const;
  std::string key_;
};

// Reads a ticket key file shared by every instance: its text less surrounding
// white space. Logs and returns nullopt when it cannot be read or is too short
// to be a secret (under 16 bytes).
std::optional<std::string> loadTicketKey(const std::string& path);

}  // namespace quillo::devserver
