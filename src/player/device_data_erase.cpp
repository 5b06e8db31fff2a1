#include "player/device_data_erase.hpp"

#include <system_error>

#include <spdlog/spdlog.h>

#include "platform/data_paths.hpp"
#include "platform/device_id.hpp"
#include "platform/notifications.hpp"
#include "platform/secure_storage.hpp"
#include "platform/settings.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"

namespace quillo {

std::optional<std::string> eraseDeviceData(const std::filesystem::path& dir) {
  platform::Notifications::shared().cancelAll();
  auto& settings = platform::Settings::current();
  settings.plain().deleteAll();
  settings.obscured().deleteAll();
  // Folded into the database and its log emptied, so no old value stays in a file.
  if (!settings.commitAndScrub()) {
    return "cannot write the settings in " + dir.string();
  }
  int removed = 0;
  for (const std::string& name : {std::string(GameDataController::kSaveFileName),
                                  std::string(GameDataController::kSaveFileName) + ".unreadable",
                                  std::string(platform::SecureStorage::kFileName),
                                  std::string(platform::DeviceId::kFileName)}) {
    std::error_code ec;
    if (std::filesystem::remove(dir / name, ec)) {
      ++removed;
    } else if (ec) {
      spdlog::warn("player: cannot remove {}: {}", (dir / name).string(), ec.message());
    }
  }
  std::error_code ec;
  const auto cached = std::filesystem::remove_all(platform::DataPaths::cacheDir(), ec);
  if (ec) {
    spdlog::warn("player: cannot empty the cache: {}", ec.message());
  }
  if (GameDataController::instance != nullptr) {
    GameDataController::instance->StartOver();
  }
  GameState::Reset();
  settings.commitPending();
  spdlog::info(
      "player: this device's data was erased ({} files, {} cached files); a new "
      "player starts",
      removed, cached == static_cast<std::uintmax_t>(-1) ? 0 : cached);
  return std::nullopt;
}

}  // namespace quillo
