#include "app/web_page.hpp"

#include <cstdint>
#include <memory>
#include <string>

#include <emscripten.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "app/headless_driver.hpp"
#include "engine/app.hpp"
#include "platform/atomic_file.hpp"
#include "platform/settings.hpp"
#include "platform/web_storage.hpp"

namespace quillo::app {
namespace {

std::unique_ptr<HeadlessDriver>& pageDriver() {
  static std::unique_ptr<HeadlessDriver> driver;
  return driver;
}

// The answer stays valid until the next call; the page copies it at once.
const char* keepAnswer(const nlohmann::json& answer) {
  static std::string text;
  text = answer.dump();
  return text.c_str();
}

}  // namespace

void syncDataFolder(bool settings_written) {
  static std::uint64_t synced_files = 0;
  const std::uint64_t files = platform::AtomicFile::writtenFiles();
  if (settings_written || files != synced_files) {
    synced_files = files;
    platform::WebStorage::sync();
  }
}

void installWebPage(engine::App& app) {
  auto& driver = pageDriver();
  driver = std::make_unique<HeadlessDriver>(app);
  driver->setRealTimeWaits(true);
  app.addEndOfFrameHook([first = true]() mutable {
    if (std::exchange(first, false)) {
      EM_ASM({
        if (Module.quilloFirstFrame) {
          Module.quilloFirstFrame();
        }
      });
    }
  });
  EM_ASM({
    if (Module.quilloStarted) {
      Module.quilloStarted();
    }
  });
}

}  // namespace quillo::app

// What the page calls. Each runs between frames, on the game's thread.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* quillo_driver(const char* line) {
  auto& driver = quillo::app::pageDriver();
  if (!driver) {
    return quillo::app::keepAnswer({{"ok", false}, {"error", "the game has not started"}});
  }
  return quillo::app::keepAnswer(driver->handleLine(line));
}

EMSCRIPTEN_KEEPALIVE const char* quillo_driver_finish(const char* defer) {
  auto& driver = quillo::app::pageDriver();
  nlohmann::json d = nlohmann::json::parse(defer, nullptr, false);
  if (!driver || d.is_discarded()) {
    return quillo::app::keepAnswer({{"ok", false}, {"error", "nothing to finish"}});
  }
  return quillo::app::keepAnswer(driver->finishDeferred(d));
}

// The browser's back button (and a phone's back gesture).
EMSCRIPTEN_KEEPALIVE void quillo_back() {
  if (engine::App* app = engine::App::instance()) {
    app->input().back();
  }
}

// The page is going away or out of sight: what is held is written now.
EMSCRIPTEN_KEEPALIVE void quillo_page_hidden() {
  const bool pending = platform::Settings::current().hasPending();
  platform::Settings::current().commitPending();
  quillo::app::syncDataFolder(pending);
}
}
