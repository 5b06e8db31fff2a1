/*
 * Checks the account form's rules without any network. The first test runs a table of forms
 * through checkForm, which returns nothing for a good form and a message for a bad one. The second
 * checks which fields trimmed() changes, then passes its result on to checkForm.
 */
#include "account/account_form.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using quillo::account::AccountForm;
using quillo::account::checkForm;

// The wording can change freely as long as the message still holds the fragment given in the last
// field.
struct Case {
  const char* what;
  AccountForm form;
  bool username_required;
  // A word the message must hold (the rule it names), or null when the form passes.
  const char* says;
};

TEST(AccountForm, EachBrokenRuleIsNamedBeforeAnythingIsSent) {
  // One character over the limit of a hundred.
  const std::string hundred_and_one(101, 'x');
  // Lengths are tried just outside their limits: 5 where 6 is the least, and 2 and 21 for a range
  // of 3 to 20. The two-letter name is refused even where a name is optional, so an optional name
  // is still checked once it is given.
  const Case cases[] = {
      {"a good login without a user name", {"me@quillo.test", "secret1", ""}, false, nullptr},
      {"a good attachment", {"me@quillo.test", "secret1", "player"}, true, nullptr},
      {"a Persian user name counts letters, not bytes",
       {"a@b.co", "secret1", "سارا"},
       true,
       nullptr},
      {"a six-letter Persian password is long enough", {"a@b.co", "رمزعبور", ""}, false, nullptr},
      {"no e-mail", {"", "secret1", ""}, false, "ایمیل خود"},
      {"no @", {"me.quillo.test", "secret1", ""}, false, "name@example.com"},
      {"two @", {"me@@quillo.test", "secret1", ""}, false, "name@example.com"},
      {"no dot in the domain", {"me@quillo", "secret1", ""}, false, "name@example.com"},
      {"a space inside", {"me @quillo.test", "secret1", ""}, false, "name@example.com"},
      {"nothing before @", {"@quillo.test", "secret1", ""}, false, "name@example.com"},
      {"no password", {"me@quillo.test", "", ""}, false, "رمز عبور را بنویسید"},
      {"a five-letter password", {"me@quillo.test", "12345", ""}, false, "۶"},
      {"a password over a hundred", {"me@quillo.test", hundred_and_one, ""}, false, "۱۰۰"},
      {"an attachment needs a user name", {"me@quillo.test", "secret1", ""}, true, "نام کاربری"},
      {"a two-letter user name given at login",
       {"me@quillo.test", "secret1", "ab"},
       false,
       "۳ تا ۲۰"},
      {"a 21-letter user name",
       {"me@quillo.test", "secret1", std::string(21, 'u')},
       true,
       "۳ تا ۲۰"},
  };
  for (const auto& c : cases) {
    auto got = checkForm(c.form, c.username_required);
    if (c.says == nullptr) {
      EXPECT_FALSE(got) << c.what << ": got \"" << got.value_or("") << "\"";
    } else {
      // ASSERT ends the test here, because the next line reads the optional and must not do so
      // when it is empty.
      ASSERT_TRUE(got) << c.what << ": expected a message with \"" << c.says << "\"";
      EXPECT_NE(got->find(c.says), std::string::npos)
          << c.what << ": expected \"" << c.says << "\" in \"" << *got << "\"";
    }
  }
}

TEST(AccountForm, SpacesAroundTheAddressAndNameGoButThePasswordStaysAsTyped) {
  // The address ends in a no-break space and the name starts with a tab, so trimming has to handle
  // more than plain spaces.
  AccountForm typed{"  me@quillo.test\u00a0", " pass word ", "\tsara "};
  AccountForm t = typed.trimmed();
  EXPECT_EQ(t.email, "me@quillo.test");
  EXPECT_EQ(t.username, "sara");
  EXPECT_EQ(t.password, " pass word ");
  EXPECT_FALSE(checkForm(t, true));
}

}  // namespace
