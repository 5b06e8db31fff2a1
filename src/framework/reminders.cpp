#include "framework/reminders.hpp"

#include <spdlog/spdlog.h>

#include "platform/notifications.hpp"
#include "platform/settings.hpp"

namespace quillo {

bool Reminders::On() {
  return platform::Settings::current().plain().getInt(kKey, 0) != 0;
}

void Reminders::SetOn(bool on) {
  platform::Settings::current().plain().setInt(kKey, on ? 1 : 0);
  if (!on) {
    const auto scheduled = platform::Notifications::shared().list().size();
    platform::Notifications::shared().cancelAll();
    spdlog::info("notifications: reminders turned off; {} scheduled ones cancelled", scheduled);
  } else {
    spdlog::info("notifications: reminders turned on");
  }
}

}  // namespace quillo
