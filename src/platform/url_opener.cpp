#include "platform/url_opener.hpp"

#include <cctype>

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "platform/headless_video.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/web_services.hpp"
#endif

namespace platform {
namespace {

std::unique_ptr<UrlOpener>& installedOpener() {
  static std::unique_ptr<UrlOpener> opener;
  return opener;
}

}  // namespace

UrlOpener& UrlOpener::current() {
  if (!installedOpener()) {
#ifdef __EMSCRIPTEN__
    installedOpener() = std::make_unique<WebUrlOpener>();
#else
    installedOpener() = std::make_unique<DesktopUrlOpener>();
#endif
  }
  return *installedOpener();
}

void UrlOpener::install(std::unique_ptr<UrlOpener> opener) {
  installedOpener() = std::move(opener);
}

std::unique_ptr<UrlOpener> UrlOpener::uninstall() {
  return std::move(installedOpener());
}

bool UrlOpener::looksLikeUrl(std::string_view url) {
  auto colon = url.find(':');
  // Needs text on both sides of the first colon: "mailto:" fails because colon + 1 is 7, its size,
  // while "mailto:a" passes.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= url.size()) {
    return false;
  }
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) {
    return false;
  }
  for (std::size_t i = 0; i < colon; ++i) {
    // The cast matters because the ctype functions are undefined for negative char values.
    auto c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  for (char ch : url) {
    auto c = static_cast<unsigned char>(ch);
    // Bytes from 0x80 up pass, so unescaped UTF-8 is accepted.
    if (c <= 0x20 || c == 0x7f) {
      return false;
    }
  }
  return true;
}

UrlOpener::Result DesktopUrlOpener::open(std::string_view url) {
  if (!looksLikeUrl(url)) {
    spdlog::warn("url: refused to open a malformed address '{}'", url);
    return {false, "malformed address"};
  }
  // SDL needs a terminated string, which a string_view doesn't promise.
  std::string address(url);
  if (log_only_ || headlessVideo()) {
    spdlog::info("url: open {} (headless: not opened)", address);
    return {true, {}};
  }
  spdlog::info("url: open {}", address);
  if (SDL_OpenURL(address.c_str()) != 0) {
    std::string why = SDL_GetError();
    spdlog::warn("url: the system could not open {}: {}", address, why);
    return {false, why};
  }
  return {true, {}};
}

}  // namespace platform
