#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include <stdlib.h>

#include "platform/data_paths.hpp"
#include "platform/settings.hpp"

namespace testsupport {

// A fresh data folder under the system's temp folder with the settings stores
// opened there and installed as the process-wide ones, so code that uses
// platform::Settings::current() and DataPaths::dataDir() touches only this
// folder. Everything is closed and removed when it goes. Process-wide caches
// above the stores (GameState's unlocked levels) are not reset here; tests of
// player data use TempProfile (temp_profile.hpp), which does.
class TempDataDir {
 public:
  TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temp data folder");
    }
    dir_ = pattern;
    platform::DataPaths::setDataDir(dir_);
    open();
  }
  ~TempDataDir() {
    platform::Settings::uninstall();
    platform::DataPaths::reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  platform::Settings& settings() { return platform::Settings::current(); }

  // Commits and closes the stores, then opens them again on the same folder,
  // as a restart of the game would.
  void reopen() {
    platform::Settings::uninstall();
    open();
  }
  // Closes the stores without committing what is pending, as a crash would.
  void crashAndReopen() {
    platform::Settings::current().discardPending();
    platform::Settings::uninstall();
    open();
  }

 private:
  void open() {
    auto settings = platform::Settings::openFolder(dir_);
    if (!settings) {
      throw std::runtime_error("cannot open the settings stores in " + dir_.string());
    }
    platform::Settings::install(std::move(settings));
  }

  std::filesystem::path dir_;
};

}  // namespace testsupport
