#include "social/name_refusal.hpp"

namespace quillo::social {

std::optional<std::string> NameRefusalMessage(const online::PlayFabError& e) {
  if (e.error == "NameNotAvailable" || e.error_code == 1058 || e.error == "ProfaneDisplayName" ||
      e.error_code == 1211) {
    return "این نام پیش‌تر گرفته شده است؛ نام دیگری انتخاب "
           "کنید.";
  }
  if (e.error == "InvalidParams" || e.error_code == 1000) {
    return "نام باید دست‌کم ۳ و حداکثر ۲۵ حرف باشد.";
  }
  return std::nullopt;
}

}  // namespace quillo::social
