/*
 * Throttles logins with a fixed window per lower-cased address. The first refusal opens the window
 * and later ones only raise the count, so it does not slide. locked() tests the count, while
 * refused() and succeeded() record outcomes, all under mutex_.
 */
#include "login_throttle.hpp"

#include <algorithm>
#include <cctype>

namespace quillo::devserver {

namespace {
// Past this many addresses, the ones whose window is over are dropped.
constexpr std::size_t kSweepAbove = 10000;
}  // namespace

std::string LoginThrottle::keyOf(std::string_view email) {
  // Addresses are matched without regard to case, as the store matches them.
  std::string key(email);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

void LoginThrottle::sweep(double now_sec) {
  if (tries_.size() <= kSweepAbove) {
    return;
  }
  std::erase_if(tries_,
                [&](const auto& kv) { return now_sec - kv.second.first_sec > window_sec_; });
}

bool LoginThrottle::locked(std::string_view email, double now_sec) {
  if (limit_ <= 0) {
    return false;
  }
  std::lock_guard lock(mutex_);
  auto it = tries_.find(keyOf(email));
  if (it == tries_.end()) {
    return false;
  }
  if (now_sec - it->second.first_sec > window_sec_) {
    tries_.erase(it);
    return false;
  }
  return it->second.count >= limit_;
}

void LoginThrottle::refused(std::string_view email, double now_sec) {
  if (limit_ <= 0) {
    return;
  }
  std::lock_guard lock(mutex_);
  // Runs with mutex_ already held, and before t is bound, since erasing afterwards could leave
  // that reference dangling.
  sweep(now_sec);
  Tries& t = tries_[keyOf(email)];
  // With a window of 60, refusals at 0 and 50 count 2; one at 61 starts again at 1.
  if (t.count == 0 || now_sec - t.first_sec > window_sec_) {
    t = Tries{0, now_sec};
  }
  ++t.count;
}

void LoginThrottle::succeeded(std::string_view email) {
  std::lock_guard lock(mutex_);
  tries_.erase(keyOf(email));
}

}  // namespace quillo::devserver
