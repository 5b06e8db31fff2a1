#include "account/account_messages.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

using quillo::account::messageFor;
using quillo::online::AccountOp;
using quillo::online::AccountOutcome;

// Fills in only the call and the error. The other fields keep their defaults, and a test that
// needs a flag sets it afterwards.
AccountOutcome failed(AccountOp op, const char* error) {
  AccountOutcome o;
  o.op = op;
  o.error = error;
  return o;
}

TEST(AccountMessages, EachRefusalHasItsOwnPersianSentence) {
  struct MessageCase {
    const char* what;
    AccountOutcome outcome;
  };
  AccountOutcome wrong = failed(AccountOp::Register, "EmailAddressNotAvailable");
  wrong.wrong_password = true;
  AccountOutcome no_name = failed(AccountOp::Login, "InvalidEmailOrPassword");
  no_name.no_username = true;
  AccountOutcome offline = failed(AccountOp::Login, "ConnectionError");
  offline.transport = true;
  const MessageCase cases[] = {
      {"refused login", failed(AccountOp::Login, "InvalidEmailOrPassword")},
      {"wrong password of a known address", wrong},
      {"refused login with no user name to register", no_name},
      {"address taken", failed(AccountOp::Attach, "EmailAddressNotAvailable")},
      {"user name taken", failed(AccountOp::Register, "UsernameNotAvailable")},
      {"device already attached", failed(AccountOp::Attach, "AccountAlreadyLinked")},
      {"password refused by the server", failed(AccountOp::Register, "InvalidPassword")},
      {"address refused by the server", failed(AccountOp::Attach, "InvalidEmailAddress")},
      {"user name refused by the server", failed(AccountOp::Attach, "InvalidUsername")},
      {"too many tries", failed(AccountOp::Login, "FailedLoginAttemptRateLimitExceeded")},
      {"session over", failed(AccountOp::Statistics, "InvalidSessionTicket")},
      {"no internet", offline},
      {"a server fault", failed(AccountOp::Login, "InternalServerError")},
  };
  std::set<std::string> seen;
  for (const auto& c : cases) {
    auto m = messageFor(c.outcome);
    EXPECT_TRUE(m.error) << c.what;
    EXPECT_FALSE(m.text.empty()) << c.what;
    EXPECT_EQ(m.text.find_first_of("0123456789"), std::string::npos)
        << c.what << ": digits are shown in Persian: " << m.text;
    EXPECT_TRUE(seen.insert(m.text).second) << c.what << ": shares its sentence: " << m.text;
  }
}

TEST(AccountMessages, NoAnswerIsTheNoInternetMessageWhateverTheCall) {
  for (AccountOp op : {AccountOp::Login, AccountOp::Register, AccountOp::Attach,
                       AccountOp::Statistics, AccountOp::Leaderboard}) {
    // The error stays the same while the call changes, so a sentence that depended on the call
    // would fail here.
    AccountOutcome o = failed(op, "ConnectionError");
    o.transport = true;
    EXPECT_EQ(messageFor(o).text, quillo::account::kNoInternet);
  }
}

TEST(AccountMessages, SuccessesAreToldAndNotAsErrors) {
  std::set<std::string> seen;
  for (AccountOp op : {AccountOp::Login, AccountOp::Register, AccountOp::Attach}) {
    AccountOutcome o;
    o.op = op;
    o.ok = true;
    auto m = messageFor(o);
    EXPECT_FALSE(m.error);
    // The three successes need three different texts, so one general "done" message would not
    // pass.
    EXPECT_TRUE(seen.insert(m.text).second) << m.text;
  }
}

}  // namespace
