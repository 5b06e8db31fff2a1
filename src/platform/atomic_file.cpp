#include "platform/atomic_file.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Closes a descriptor on every path out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::string errnoText(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

std::optional<std::string> AtomicFile::write(const std::filesystem::path& path,
                                             std::string_view bytes, Mode mode) {
  // The temporary name carries the pid, so two processes writing the same file
  // never share a temporary.
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(::getpid());
  const mode_t perms = mode == Mode::Normal ? 0644 : 0600;
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, perms));
  if (fd.get() < 0) {
    return errnoText("cannot create", temp);
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      std::string error = errnoText("cannot write", temp);
      ::unlink(temp.c_str());
      return error;
    }
    done += static_cast<std::size_t>(n);
  }
  // The data must be on the disk before the rename makes it the file; otherwise a
  // power cut can leave a renamed but empty file.
  if (mode != Mode::BackedUp && ::fsync(fd.get()) != 0) {
    std::string error = errnoText("cannot flush", temp);
    ::unlink(temp.c_str());
    return error;
  }
  if (::close(fd.release()) != 0) {
    std::string error = errnoText("cannot close", temp);
    ::unlink(temp.c_str());
    return error;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    std::string error = errnoText("cannot rename onto", path);
    ::unlink(temp.c_str());
    return error;
  }
  // Keys and secrets are written once and must survive a power cut, so their
  // rename is made durable too. The save file does without: a lost rename there
  // leaves the previous file, which its settings backup supersedes.
  if (mode == Mode::Private) {
    std::filesystem::path dir = path.parent_path();
    Fd dir_fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir_fd.get() >= 0) {
      ::fsync(dir_fd.get());
    }
  }
  ++written_files_;
  return std::nullopt;
}

std::variant<std::string, AtomicFile::ReadError> AtomicFile::load(
    const std::filesystem::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    return ReadError{errno == ENOENT || errno == ENOTDIR, errnoText("cannot open", path)};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    return ReadError{false, errnoText("cannot inspect", path)};
  }
  if (!S_ISREG(st.st_mode)) {
    return ReadError{false, "cannot read " + path.string() + ": not a regular file"};
  }
  std::string bytes;
  if (st.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n == 0) {
      break;
    }
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return ReadError{false, errnoText("cannot read", path)};
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& path) {
  auto loaded = load(path);
  if (auto* bytes = std::get_if<std::string>(&loaded)) {
    return std::move(*bytes);
  }
  const auto& error = std::get<ReadError>(loaded);
  if (!error.missing) {
    spdlog::warn("file: {}", error.text);
  }
  return std::nullopt;
}

}  // namespace platform
