#pragma once

#include <filesystem>
#include <string>

namespace platform {

// A random identifier of this installation (a version-4 UUID), made the first
// time it is asked for and kept in the data folder, so the backend's device
// login finds the same account on every start.
class DeviceId {
 public:
  // Returns the id of the data folder, creating it on first use. If it cannot
  // be stored, a fresh id is returned for this run and the failure is logged.
  static std::string get(const std::filesystem::path& data_dir);
  // Returns the id of DataPaths::dataDir().
  static std::string get();
  // Returns true for a lower-case canonical version-4 UUID.
  static bool isValid(const std::string& id);
  static constexpr const char* kFileName = "device_id";
};

}  // namespace platform
