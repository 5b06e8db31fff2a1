#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillo::devserver {

// Counts refused e-mail logins per address, so a password cannot be guessed
// by trying many: once an address has had `limit` refusals within `window_sec`,
// its logins are refused unheard until that window has passed. A success
// clears the count. Thread-safe.
class LoginThrottle {
 public:
  LoginThrottle(int limit, double window_sec) : limit_(limit), window_sec_(window_sec) {}

  // True while the address has used up its tries (never when the limit is 0).
  bool locked(std::string_view email, double now_sec);
  void refused(std::string_view email, double now_sec);
  void succeeded(std::string_view email);

 private:
  struct Tries {
    int count = 0;
    double first_sec = 0.0;
  };
  static std::string keyOf(std::string_view email);
  void sweep(double now_sec);

  int limit_;
  double window_sec_;
  std::mutex mutex_;
  std::unordered_map<std::string, Tries> tries_;
};

}  // namespace quillo::devserver
