#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// What the player shares: a picture (may be empty), a text and a subject.
struct ShareRequest {
  std::filesystem::path picture;
  std::string text;
  std::string subject;
};

// Hands a picture and a text to the system for sharing (the share sheet on a
// phone). The desktop has no share sheet: it copies the text to the clipboard
// and opens the picture's folder, and says which of the two worked, so the game
// can tell the player. Tests install a fake.
class ShareService {
 public:
  struct Result {
    bool shared = false;         // something reached the player
    bool text_copied = false;    // the text is on the clipboard
    bool folder_opened = false;  // the picture's folder was opened
    std::string error;           // why not, when nothing was shared
  };

  virtual ~ShareService() = default;
  virtual Result share(const ShareRequest& request) = 0;

  // Returns the installed service, or the desktop one when none was installed.
  static ShareService& current();
  // Makes this service the process-wide one (null: back to the desktop one).
  static void install(std::unique_ptr<ShareService> service);
};

// The text on the clipboard now ("" when none).
std::string clipboardText();

// The desktop service: SDL's clipboard and the system's folder opener. In
// headless runs (the offscreen video driver) the text still goes to SDL's
// clipboard; no folder is opened.
class DesktopShareService : public ShareService {
 public:
  Result share(const ShareRequest& request) override;
};

}  // namespace platform
