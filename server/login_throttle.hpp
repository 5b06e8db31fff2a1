#pragma once

#include <string>
#include <string_view>

#include "store.hpp"

namespace quillo::devserver {

// Counts refused e-mail logins per address, so a password cannot be guessed
// by trying many: once an address has had `limit` refusals within `window_sec`,
// its logins are refused unheard until that window has passed. A success
// clears the count. The counts are in the database, so every instance on it
// and every restart sees them.
class LoginThrottle {
 public:
  LoginThrottle(Store& store, int limit, double window_sec)
      : store_(store), limit_(limit), window_sec_(static_cast<std::int64_t>(window_sec)) {}

  // True while the address has used up its tries (never when the limit is 0).
  bool locked(std::string_view email, double now_sec);
  void refused(std::string_view email, double now_sec);
  void succeeded(std::string_view email);

  // Addresses are counted without regard to case, as the store matches them.
  static std::string keyOf(std::string_view email);

 private:
  Store& store_;
  int limit_;
  std::int64_t window_sec_;
};

}  // namespace quillo::devserver
