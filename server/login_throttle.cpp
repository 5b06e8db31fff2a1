#include "login_throttle.hpp"

#include <algorithm>
#include <cctype>

namespace quillo::devserver {

std::string LoginThrottle::keyOf(std::string_view email) {
  // Addresses are matched without regard to case, as the store matches them.
  std::string key(email);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

bool LoginThrottle::locked(std::string_view email, double now_sec) {
  if (limit_ <= 0) {
    return false;
  }
  return store_.loginLocked(keyOf(email), static_cast<std::int64_t>(now_sec), window_sec_, limit_);
}

void LoginThrottle::refused(std::string_view email, double now_sec) {
  if (limit_ <= 0) {
    return;
  }
  store_.loginRefused(keyOf(email), static_cast<std::int64_t>(now_sec), window_sec_);
}

void LoginThrottle::succeeded(std::string_view email) {
  if (limit_ <= 0) {
    return;
  }
  store_.loginSucceeded(keyOf(email));
}

}  // namespace quillo::devserver
