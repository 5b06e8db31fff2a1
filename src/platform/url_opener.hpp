#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Opens a web address or an app-market link outside the game (the browser,
// the market app). The desktop build uses SDL_OpenURL; in headless runs it
// only logs the address, so tests and scripted runs never start a browser.
// Tests install a fake.
class UrlOpener {
 public:
  struct Result {
    bool opened = false;
    std::string error;  // why not, when not opened
  };

  virtual ~UrlOpener() = default;

  // Asks the system to open the address.
  virtual Result open(std::string_view url) = 0;

  // Returns the installed opener, or the desktop one when none was installed.
  static UrlOpener& current();
  // Makes this opener the process-wide one (null: back to the desktop one).
  static void install(std::unique_ptr<UrlOpener> opener);
  // Takes the installed opener back, leaving the desktop one.
  static std::unique_ptr<UrlOpener> uninstall();

  // True for an address with a scheme and no spaces or control characters.
  static bool looksLikeUrl(std::string_view url);
};

// The desktop opener: SDL_OpenURL, or only a log line when log_only is set or
// the video driver is the offscreen one of headless runs.
class DesktopUrlOpener : public UrlOpener {
 public:
  explicit DesktopUrlOpener(bool log_only = false) : log_only_(log_only) {}
  Result open(std::string_view url) override;

 private:
  bool log_only_;
};

}  // namespace platform
