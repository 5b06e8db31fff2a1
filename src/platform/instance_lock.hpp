#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace platform {

// An exclusive hold on a data folder for the life of the process, so a second
// copy of the game (or a data tool) never writes the same profile at the same
// time. The system drops the hold when the process ends, even when killed.
class InstanceLock {
 public:
  static constexpr const char* kFileName = "instance.lock";

  // Takes the folder's hold; an error text when another process holds it or
  // the lock file cannot be made.
  static std::variant<InstanceLock, std::string> acquire(const std::filesystem::path& dir);

  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;
  ~InstanceLock();

 private:
  explicit InstanceLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace platform
