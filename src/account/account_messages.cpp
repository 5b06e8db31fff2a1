#include "account/account_messages.hpp"

#include <map>
#include <string_view>

namespace quillo::account {

// Persian sentences stay whole: the formatter would cut them mid-phrase.
// clang-format off

const char* const kNoInternet =
    "اتصال به اینترنت برقرار نیست. لطفاً اتصال خود را بررسی کنید و دوباره امتحان کنید.";

namespace {

using online::AccountOp;

// There is no default case, so a compiler that warns on unhandled enumerators can point out a new
// operation. A value outside the list yields an empty sentence.
std::string successFor(AccountOp op) {
  switch (op) {
    case AccountOp::Login:
    case AccountOp::StartUp:
      return "وارد حساب خود شدید.";
    case AccountOp::Register:
      return "حساب تازه‌ی شما ساخته شد و وارد آن شدید.";
    case AccountOp::Attach:
      return "این دستگاه به حساب ایمیل شما وصل شد.";
    case AccountOp::Statistics:
      return "آمار حساب شما به‌روز شد.";
    case AccountOp::Leaderboard:
      return "فهرست برترین‌ها به‌روز شد.";
  }
  return {};
}

const std::map<std::string, std::string, std::less<>>& refusals() {
  static const std::map<std::string, std::string, std::less<>> kRefusals = {
      {"InvalidEmailOrPassword", "ایمیل یا رمز عبور درست نیست."},
      {"AccountNotFound", "حسابی با این ایمیل پیدا نشد."},
      {"EmailAddressNotAvailable",
       "این ایمیل پیش‌تر برای حساب دیگری ثبت شده است."},
      {"UsernameNotAvailable", "این نام کاربری پیش‌تر گرفته شده است؛ نام دیگری انتخاب کنید."},
      {"NameNotAvailable", "این نام پیش‌تر گرفته شده است؛ نام دیگری انتخاب کنید."},
      {"AccountAlreadyLinked",
       "این حساب پیش‌تر ایمیل و رمز عبور دارد."},
      {"InvalidPassword", "سرور این رمز عبور را نپذیرفت؛ رمز باید از ۶ تا ۱۰۰ حرف باشد."},
      {"InvalidEmailAddress", "سرور این ایمیل را نپذیرفت؛ نشانی را بررسی کنید."},
      {"InvalidUsername", "سرور این نام کاربری را نپذیرفت؛ نام باید از ۳ تا ۲۰ حرف باشد."},
      {"InvalidParams",
       "سرور اطلاعات فرم را نپذیرفت؛ آن‌ها را بررسی کنید."},
      {"AccountBanned", "این حساب مسدود شده است."},
      {"FailedLoginAttemptRateLimitExceeded",
       "تلاش‌های ناموفق زیاد بود؛ چند دقیقه‌ی دیگر دوباره امتحان کنید."},
      {"APIClientRequestRateLimitExceeded",
       "درخواست‌ها زیاد بود؛ چند لحظه‌ی دیگر دوباره امتحان کنید."},
      {"InvalidSessionTicket", "نشست شما تمام شده است؛ دوباره وارد حساب شوید."},
      {"NotAuthenticated", "نشست شما تمام شده است؛ دوباره وارد حساب شوید."},
  };
  return kRefusals;
}

}  // namespace

AccountMessage messageFor(const online::AccountOutcome& outcome) {
  if (outcome.ok) {
    return {successFor(outcome.op), false};
  }
  if (outcome.transport) {
    return {kNoInternet, true};
  }
  // The flags are tested before the error name, so their sentences win whatever name the error
  // carries.
  if (outcome.wrong_password) {
    return {"رمز عبور این ایمیل درست نیست.", true};
  }
  if (outcome.no_username) {
    return {
        "ایمیل یا رمز عبور درست نیست. اگر حساب تازه می‌خواهید، نام کاربری را هم بنویسید.",
        true};
  }
  // Must come before the table: for the same name the table speaks of the account, while attaching
  // needs a sentence about this device.
  if (outcome.op == AccountOp::Attach && outcome.error == "AccountAlreadyLinked") {
    return {"این دستگاه پیش‌تر به یک حساب ایمیل وصل شده است.",
            true};
  }
  const auto& table = refusals();
  if (auto it = table.find(outcome.error); it != table.end()) {
    return {it->second, true};
  }
  return {"سرور نتوانست درخواست شما را انجام دهد؛ کمی بعد دوباره امتحان کنید.", true};
}

// clang-format on

}  // namespace quillo::account
