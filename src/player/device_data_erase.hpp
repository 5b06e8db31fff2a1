#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillo {

// Erases what the game keeps about the player on this device: every setting
// (the record's backup among them), the save file, the stored sign-in, the
// device id, the caches and the scheduled reminders; then the record starts
// over as a new player's. The error when the settings could not be written.
std::optional<std::string> eraseDeviceData(const std::filesystem::path& dir);

}  // namespace quillo
