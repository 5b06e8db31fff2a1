#include "platform/web_services.hpp"

#include <string>
#include <system_error>

#include <emscripten.h>
#include <spdlog/spdlog.h>

namespace platform {
namespace {

// clang-format off
EM_JS(int, quillo_web_open_url, (const char* url), {
  var w = window.open(UTF8ToString(url), "_blank", "noopener");
  // With noopener the browser gives no handle back even when it opened.
  return w === null && !navigator.userActivation ? 0 : 1;
});

// 2: the share sheet took it, 1: the text went to the clipboard, 0: neither.
EM_JS(int, quillo_web_share, (const char* text, const char* title, const char* picture), {
  var t = UTF8ToString(text);
  var s = UTF8ToString(title);
  var p = UTF8ToString(picture);
  var data = {title: s, text: t};
  try {
    if (p && typeof File === "function") {
      var bytes = FS.readFile(p);
      var file = new File([bytes], p.split("/").pop(), {type: "image/png"});
      if (navigator.canShare && navigator.canShare({files: [file]})) {
        data.files = [file];
      }
    }
  } catch (e) {
    console.warn("share: the picture could not be read", e);
  }
  var copy = function() {
    if (navigator.clipboard && navigator.clipboard.writeText && t) {
      navigator.clipboard.writeText(t).catch(function(e) { console.warn("share: clipboard", e); });
      return true;
    }
    return false;
  };
  if (navigator.share) {
    navigator.share(data).catch(function(e) {
      // The player closing the sheet is an answer too; only a refusal copies.
      if (e && e.name !== "AbortError") { copy(); }
    });
    return 2;
  }
  return copy() ? 1 : 0;
});
// clang-format on

}  // namespace

UrlOpener::Result WebUrlOpener::open(std::string_view url) {
  if (!looksLikeUrl(url)) {
    spdlog::warn("url: refused to open a malformed address '{}'", url);
    return {false, "malformed address"};
  }
  const std::string address(url);
  spdlog::info("url: open {}", address);
  if (quillo_web_open_url(address.c_str()) == 0) {
    spdlog::warn("url: the browser blocked the new tab for {}", address);
    return {false, "the browser blocked the new tab"};
  }
  return {true, {}};
}

ShareService::Result WebShareService::share(const ShareRequest& request) {
  Result result;
  std::error_code ec;
  std::string picture;
  if (!request.picture.empty()) {
    if (std::filesystem::is_regular_file(request.picture, ec)) {
      picture = request.picture.string();
    } else {
      spdlog::warn("share: the picture {} is missing", request.picture.string());
    }
  }
  if (request.text.empty() && picture.empty()) {
    result.error = "nothing to share";
    return result;
  }
  const int how = quillo_web_share(request.text.c_str(), request.subject.c_str(), picture.c_str());
  result.shared = how > 0;
  result.text_copied = how == 1;
  if (!result.shared) {
    result.error = "the browser has neither a share sheet nor a clipboard";
  }
  spdlog::info("share: {}", how == 2   ? "handed to the share sheet"
                            : how == 1 ? "text copied to the clipboard"
                                       : "not shared");
  return result;
}

bool WebNotifications::schedule(const Item& item) {
  spdlog::info("notifications: reminder {} not scheduled: the browser has no reminders", item.id);
  return false;
}

bool remindersAvailable() {
  return false;
}

}  // namespace platform
