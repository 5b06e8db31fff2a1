/*
 * Makes and verifies signed text tickets, and reads the key that signs them. Issuing joins the
 * claims into a dash-separated payload and appends a dot and the payload's signature. Checking
 * runs the other way: it signs the received payload again, compares, and only after a match splits
 * and parses the fields. The signer keeps nothing but its key, so a ticket verifies only under the
 * key that made it.
 */
#include "tickets.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <spdlog/spdlog.h>

#include "password.hpp"

namespace quillo::devserver {

namespace {

constexpr std::size_t kMinKeyBytes = 16;
// SHA-256 gives 32 bytes, written as two hex digits each.
constexpr std::size_t kSignatureHex = 64;

std::string hex(std::uint64_t v) {
  char buf[17];
  // A 64-bit value needs at most 16 hex digits. to_chars writes no terminator, so the string is
  // built from the pointer range; 255 gives "ff".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, 16);
  return std::string(buf, end);
}

std::optional<std::uint64_t> parseHex(std::string_view s) {
  if (s.empty() || s.size() > 16) {
    return std::nullopt;
  }
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  // from_chars stops at the first character that is not a digit, so the end is compared too: "1g"
  // would otherwise pass as 1. Sixteen digits at most cannot overflow v.
  if (ec != std::errc() || end != s.data() + s.size()) {
    return std::nullopt;
  }
  return v;
}

bool plainId(std::string_view id) {
  if (id.empty() || id.size() > 64) {
    return false;
  }
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string TicketSigner::sign(std::string_view payload) const {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
           reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), mac,
           &length) == nullptr) {
    return {};
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    out += kDigits[mac[i] >> 4];
    out += kDigits[mac[i] & 15];
  }
  return out;
}

std::string TicketSigner::issue(const TicketClaims& claims) const {
  // The clamp comes before the cast because converting a negative double to an unsigned type is
  // undefined. Fractions of a millisecond are dropped.
  const auto expires_ms = static_cast<std::uint64_t>(std::max(0.0, claims.expires_utc_sec) * 1000);
  std::string payload = claims.playfab_id + "-" + hex(static_cast<std::uint64_t>(claims.row)) +
                        "-" + hex(expires_ms) + "-" + randomHex(8);
  return payload + "." + sign(payload);
}

std::optional<TicketClaims> TicketSigner::check(std::string_view ticket, double now_utc_sec) const {
  const auto dot = ticket.rfind('.');
  if (dot == std::string_view::npos || ticket.size() - dot - 1 != kSignatureHex ||
      ticket.size() > 256) {
    return std::nullopt;
  }
  const std::string_view payload = ticket.substr(0, dot);
  const std::string expected = sign(payload);
  // sign() returns an empty string on failure, so the length is tested before 64 bytes are
  // compared. CRYPTO_memcmp takes the same time wherever the first difference lies.
  if (expected.size() != kSignatureHex ||
      CRYPTO_memcmp(expected.data(), ticket.data() + dot + 1, kSignatureHex) != 0) {
    return std::nullopt;
  }
  std::vector<std::string_view> parts;
  // Empty fields are kept, so "a--b" gives three parts. The last part has no dash after it and
  // runs to the end.
  for (std::size_t from = 0;;) {
    const auto dash = payload.find('-', from);
    parts.push_back(payload.substr(from, dash == std::string_view::npos ? dash : dash - from));
    if (dash == std::string_view::npos) {
      break;
    }
    from = dash + 1;
  }
  if (parts.size() != 4 || !plainId(parts[0])) {
    return std::nullopt;
  }
  auto row = parseHex(parts[1]);
  auto expires_ms = parseHex(parts[2]);
  // The upper bound keeps the cast to a signed row from turning negative.
  if (!row || !expires_ms || *row == 0 || *row > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  TicketClaims claims{static_cast<std::int64_t>(*row), std::string(parts[0]),
                      static_cast<double>(*expires_ms) / 1000.0};
  if (claims.expires_utc_sec <= now_utc_sec) {
    return std::nullopt;
  }
  return claims;
}

std::optional<std::string> loadTicketKey(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    spdlog::error("devserver: cannot read the ticket key file {}", path);
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string key = text.str();
  const auto first = key.find_first_not_of(" \t\r\n");
  const auto last = key.find_last_not_of(" \t\r\n");
  // Text of white space alone becomes an empty key, which the length test then refuses.
  key = first == std::string::npos ? std::string() : key.substr(first, last - first + 1);
  if (key.size() < kMinKeyBytes) {
    spdlog::error("devserver: the ticket key in {} is shorter than {} bytes", path, kMinKeyBytes);
    return std::nullopt;
  }
  return key;
}

}  // namespace quillo::devserver
