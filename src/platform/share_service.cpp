#include "platform/share_service.hpp"

#include <system_error>

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/headless_video.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/web_services.hpp"
#endif

namespace platform {
namespace {

std::unique_ptr<ShareService>& installedShare() {
  static std::unique_ptr<ShareService> service;
  return service;
}

}  // namespace

std::string clipboardText() {
  std::string out;
  if (SDL_HasClipboardText() == SDL_TRUE) {
    if (char* t = SDL_GetClipboardText()) {
      out = t;
      SDL_free(t);
    }
  }
  return out;
}

ShareService& ShareService::current() {
  if (!installedShare()) {
#ifdef __EMSCRIPTEN__
    installedShare() = std::make_unique<WebShareService>();
#else
    installedShare() = std::make_unique<DesktopShareService>();
#endif
  }
  return *installedShare();
}

// Destroys the previous service, so a reference kept from current() must not be used after this.
void ShareService::install(std::unique_ptr<ShareService> service) {
  installedShare() = std::move(service);
}

ShareService::Result DesktopShareService::share(const ShareRequest& request) {
  Result result;
  std::error_code ec;
  const bool has_picture =
      !request.picture.empty() && std::filesystem::is_regular_file(request.picture, ec);
  if (!request.picture.empty() && !has_picture) {
    spdlog::warn("share: the picture {} is missing", request.picture.string());
  }
  // The clipboard works headless too (SDL keeps its own); only the folder waits
  // for a real desktop.
  if (!request.text.empty()) {
    if (SDL_SetClipboardText(request.text.c_str()) == 0) {
      result.text_copied = true;
    } else {
      spdlog::warn("share: the text could not be copied: {}", SDL_GetError());
    }
  }
  if (has_picture && !headlessVideo()) {
    const std::string folder = "file://" + request.picture.parent_path().string();
    if (SDL_OpenURL(folder.c_str()) == 0) {
      result.folder_opened = true;
    } else {
      spdlog::warn("share: the folder {} could not be opened: {}", folder, SDL_GetError());
    }
  }
  result.shared = result.text_copied || result.folder_opened;
  if (!result.shared) {
    result.error = "neither the clipboard nor the folder could be used";
  }
  spdlog::info("share: text {}, picture folder {}", result.text_copied ? "copied" : "not copied",
               result.folder_opened ? "opened" : "not opened");
  return result;
}

}  // namespace platform
