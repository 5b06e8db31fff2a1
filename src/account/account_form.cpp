#include "account/account_form.hpp"

#include "text/utf8.hpp"

namespace quillo::account {
namespace {

// The backend's limits, in letters (code points), not bytes.
constexpr std::size_t kPasswordMin = 6;
constexpr std::size_t kPasswordMax = 100;
constexpr std::size_t kUsernameMin = 3;
constexpr std::size_t kUsernameMax = 20;
constexpr std::size_t kEmailMax = 254;

bool plausibleEmail(std::string_view email) {
  // Counts bytes, unlike the password and user name checks, which count code points.
  if (email.size() > kEmailMax) {
    return false;
  }
  auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 ||
      email.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  auto domain = email.substr(at + 1);
  auto dot = domain.find('.');
  if (dot == std::string_view::npos || dot == 0 || domain.back() == '.' ||
      domain.find("..") != std::string_view::npos) {
    return false;
  }
  for (char32_t c : text::toCodePoints(email)) {
    if (c <= U' ' || c == 0x7f || text::isSpace(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

AccountForm AccountForm::trimmed() const {
  return {std::string(text::trimSpace(email)), password, std::string(text::trimSpace(username))};
}

std::optional<std::string> checkEmail(std::string_view email) {
  if (email.empty()) {
    return "ایمیل خود را بنویسید.";
  }
  if (!plausibleEmail(email)) {
    return "ایمیل درست نیست؛ نشانی باید مانند name@example.com باشد.";
  }
  return std::nullopt;
}

std::optional<std::string> checkPassword(std::string_view password) {
  if (password.empty()) {
    return "رمز عبور را بنویسید.";
  }
  std::size_t n = text::codePointLength(password);
  if (n < kPasswordMin) {
    return "رمز عبور باید دست‌کم ۶ حرف باشد.";
  }
  if (n > kPasswordMax) {
    return "رمز عبور باید حداکثر ۱۰۰ حرف باشد.";
  }
  return std::nullopt;
}

std::optional<std::string> checkUsername(std::string_view username) {
  if (username.empty()) {
    return "یک نام کاربری بنویسید؛ از ۳ تا ۲۰ حرف.";
  }
  std::size_t n = text::codePointLength(username);
  if (n < kUsernameMin || n > kUsernameMax) {
    return "نام کاربری باید از ۳ تا ۲۰ حرف باشد.";
  }
  return std::nullopt;
}

std::optional<std::string> checkForm(const AccountForm& form, bool username_required) {
  if (auto e = checkEmail(form.email)) {
    return e;
  }
  if (auto e = checkPassword(form.password)) {
    return e;
  }
  // An optional user name left empty passes; one that is given must still keep the length rule.
  if (username_required || !form.username.empty()) {
    return checkUsername(form.username);
  }
  return std::nullopt;
}

}  // namespace quillo::account
