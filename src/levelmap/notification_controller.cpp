#include "levelmap/notification_controller.hpp"

#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "ads/video_allowance.hpp"
#include "engine/random.hpp"
#include "framework/reminders.hpp"
#include "platform/data_paths.hpp"
#include "platform/device_clock.hpp"
#include "platform/notifications.hpp"
#include "player/action_timers.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {

void NotificationController::awake() {
  // The first controller to awake keeps the slot; onDestroy clears it only for that one, so a
  // duplicate going away leaves it alone.
  if (!instance) {
    instance = this;
  }
}

void NotificationController::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void NotificationController::start() {
  startRoutine(FirstFrame());
}

engine::Routine NotificationController::FirstFrame() {
  co_await engine::endOfFrame();
  InGame();
  ResetTimeVideoHint();
}

void NotificationController::onPause(bool paused) {
  if (paused) {
    OutGame();
  } else {
    InGame();
  }
}

void NotificationController::onQuit() {
  OutGame();
}

void NotificationController::OutGame() {
  ingame = false;
  if (!Reminders::On()) {
    return;  // the player has not asked for reminders
  }
  auto& service = platform::Notifications::shared();
  const double now = platform::DeviceClock::nowUtcSec();
  int failed = 0;
  for (double days : kDelaysDays) {
    platform::Notifications::Item item;
    item.id = engine::Random::shared().range(0, 2147483646);
    item.title = kTitle;
    item.body = kMessage;
    item.fire_at_utc = now + days * 86400.0;
    failed += service.schedule(item) ? 0 : 1;
  }
  if (failed > 0) {
    spdlog::warn("notifications: {} of {} reminders were not scheduled", failed,
                 kDelaysDays.size());
  }
}

void NotificationController::InGame() {
  if (ingame) {
    return;
  }
  ingame = true;
  platform::Notifications::shared().cancelAll();
}

void NotificationController::ResetTimeVideoHint() {
  // On the trusted clock: a device clock moved forward or a restart refills nothing.
  ads::VideoAllowance::RefreshIfDue();
}

namespace {

std::string isoUtc(double utc_sec) {
  // The cast drops fractions of a second, so the text can be slightly earlier than fire_at_utc.
  auto t = static_cast<std::time_t>(utc_sec);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

}  // namespace

void addNotificationsCommand(CLI::App& root) {
  // The option writes into this string and the callback reads it after this function has returned,
  // so the callback's copy of the shared pointer keeps it alive.
  auto data_dir = std::make_shared<std::string>();
  CLI::App* cmd = root.add_subcommand("notifications", "Show the reminders the game has scheduled");
  cmd->add_option("--data-dir", *data_dir, "The player's data folder");
  // `notifications list --data-dir D` as well as `notifications --data-dir D list`.
  cmd->fallthrough();
  CLI::App* list =
      cmd->add_subcommand("list", "Print the scheduled reminders as JSON, soonest first");
  // A bare `notifications` is a usage error; a subcommand must follow.
  cmd->require_subcommand(1);
  list->callback([data_dir] {
    std::filesystem::path dir =
        data_dir->empty() ? platform::DataPaths::dataDir() : std::filesystem::path(*data_dir);
    platform::DesktopNotifications service(dir);
    nlohmann::json out = nlohmann::json::array();
    const double now = platform::DeviceClock::nowUtcSec();
    for (const auto& item : service.list()) {
      // in_days turns negative once a reminder's time has passed.
      out.push_back({{"id", item.id},
                     {"title", item.title},
                     {"body", item.body},
                     {"fire_at_utc", item.fire_at_utc},
                     {"fire_at", isoUtc(item.fire_at_utc)},
                     {"in_days", (item.fire_at_utc - now) / 86400.0}});
    }
    std::cout << out.dump(2) << std::endl;
  });
}

}  // namespace quillo
