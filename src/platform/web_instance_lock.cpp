#include <emscripten.h>

#include "platform/data_paths.hpp"
#include "platform/instance_lock.hpp"

namespace platform {
namespace {

// The page takes a Web Lock for the game before it starts it; a second tab
// finds it held and marks itself a second copy.
// clang-format off
EM_JS(int, quillo_web_second_copy, (), {
  return Module.quilloSecondCopy ? 1 : 0;
});
// clang-format on

}  // namespace

std::variant<InstanceLock, std::string> InstanceLock::acquire(const std::filesystem::path& dir) {
  if (!DataPaths::ensureDir(dir)) {
    return "cannot create the data folder " + dir.string();
  }
  if (quillo_web_second_copy() != 0) {
    return "the data folder " + dir.string() + " is in use by another copy of the game";
  }
  return InstanceLock(-1);  // the page holds the lock for as long as it lives
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(other.fd_) {
  other.fd_ = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  fd_ = other.fd_;
  other.fd_ = -1;
  return *this;
}

InstanceLock::~InstanceLock() = default;

}  // namespace platform
