/*
 * Ties the hold on a folder to an open descriptor with flock() on it: moving the object hands the
 * descriptor over, and destroying it closes the file.
 */
#include "platform/instance_lock.hpp"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/data_paths.hpp"

namespace platform {

std::variant<InstanceLock, std::string> InstanceLock::acquire(const std::filesystem::path& dir) {
  if (!DataPaths::ensureDir(dir)) {
    return "cannot create the data folder " + dir.string();
  }
  const std::filesystem::path path = dir / kFileName;
  // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would keep
  // the folder locked after the game ends.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return "cannot open " + path.string() + ": " + std::strerror(errno);
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first because close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      return "the data folder " + dir.string() + " is in use by another copy of the game";
    }
    return "cannot lock " + path.string() + ": " + std::strerror(error);
  }
  return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    // Overwriting fd_ without closing it would leave the old folder locked.
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

}  // namespace platform
