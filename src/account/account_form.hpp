#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillo::account {

// What the player typed into an account form, checked before anything is sent,
// so a plain typing slip gets a message naming the rule at once instead of a
// round trip to the server.
struct AccountForm {
  std::string email;
  std::string password;
  std::string username;

  // Returns the form with spaces cut from the ends of the address and the user
  // name (a password is taken exactly as typed).
  AccountForm trimmed() const;
};

// Returns the Persian message for the first rule the form breaks, or nothing.
// `username_required`: attaching needs a user name; a login needs one only to
// create an account, so there it is checked when given.
std::optional<std::string> checkForm(const AccountForm& form, bool username_required);

// The single rules, for the form and its tests.
std::optional<std::string> checkEmail(std::string_view email);
std::optional<std::string> checkPassword(std::string_view password);
std::optional<std::string> checkUsername(std::string_view username);

}  // namespace quillo::account
