#include "platform/data_paths.hpp"

#include <cstdlib>
#include <system_error>

#include <spdlog/spdlog.h>

namespace platform {
namespace {

std::optional<std::filesystem::path>& explicitDataDir() {
  static std::optional<std::filesystem::path> dir;
  return dir;
}

std::optional<std::filesystem::path>& explicitCacheDir() {
  static std::optional<std::filesystem::path> dir;
  return dir;
}

std::optional<std::filesystem::path> envPath(const char* name) {
  const char* value = std::getenv(name);
  // The XDG rules say relative values are invalid and must be ignored.
  if (value == nullptr || value[0] != '/') {
    return std::nullopt;
  }
  return std::filesystem::path(value);
}

std::filesystem::path homeDir() {
  if (auto home = envPath("HOME")) {
    return *home;
  }
  return std::filesystem::current_path();
}

}  // namespace

namespace {
// A relative folder from the command line is taken from where the game was
// started, so a later change of the working folder cannot move the profile.
std::filesystem::path anchored(std::filesystem::path dir) {
  std::error_code ec;
  auto full = std::filesystem::absolute(dir, ec);
  return ec ? dir : full.lexically_normal();
}
}  // namespace

void DataPaths::setDataDir(std::filesystem::path dir) {
  explicitDataDir() = anchored(std::move(dir));
}

void DataPaths::setCacheDir(std::filesystem::path dir) {
  explicitCacheDir() = anchored(std::move(dir));
}

void DataPaths::reset() {
  explicitDataDir().reset();
  explicitCacheDir().reset();
}

std::filesystem::path DataPaths::dataDir() {
  if (explicitDataDir()) {
    return *explicitDataDir();
  }
  if (auto xdg = envPath("XDG_DATA_HOME")) {
    return *xdg / "quillo";
  }
  return homeDir() / ".local" / "share" / "quillo";
}

std::filesystem::path DataPaths::cacheDir() {
  if (explicitCacheDir()) {
    return *explicitCacheDir();
  }
  // A profile given with --data-dir keeps its cache beside it, so a tester's
  // throw-away profile leaves nothing behind in the user's own cache.
  if (explicitDataDir()) {
    return *explicitDataDir() / "cache";
  }
  if (auto xdg = envPath("XDG_CACHE_HOME")) {
    return *xdg / "quillo";
  }
  return homeDir() / ".cache" / "quillo";
}

void DataPaths::makePrivate(const std::filesystem::path& dir) {
  std::error_code ec;
  const auto bits = std::filesystem::status(dir, ec).permissions();
  if (ec) {
    return;
  }
  using std::filesystem::perms;
  if ((bits & (perms::group_all | perms::others_all)) == perms::none) {
    return;
  }
  std::filesystem::permissions(dir, perms::owner_all, std::filesystem::perm_options::replace, ec);
  if (ec) {
    spdlog::warn("platform: cannot make {} private: {}", dir.string(), ec.message());
  } else {
    spdlog::info("platform: the data folder {} is now private to its owner", dir.string());
  }
}

bool DataPaths::ensureDir(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) {
    return true;
  }
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    spdlog::error("platform: cannot create folder {}: {}", dir.string(), ec.message());
    return false;
  }
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, ec);
  return true;
}

}  // namespace platform
