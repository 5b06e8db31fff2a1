#include "platform/web_storage.hpp"

#include <emscripten.h>

namespace platform {
namespace {

// clang-format off
EM_JS(void, quillo_web_syncfs, (), {
  var state = Module.quilloSync || (Module.quilloSync = {running: false, again: false, count: 0});
  if (state.running) {
    state.again = true;
    return;
  }
  var run = function() {
    state.running = true;
    state.again = false;
    FS.syncfs(false, function(err) {
      state.running = false;
      state.count++;
      if (err) {
        console.error("storage: the data folder could not be written to IndexedDB", err);
      }
      if (state.again) {
        run();
      }
    });
  };
  run();
});

EM_JS(int, quillo_web_syncing, (), {
  var state = Module.quilloSync;
  return state && (state.running || state.again) ? 1 : 0;
});
// clang-format on

}  // namespace

void WebStorage::sync() {
  quillo_web_syncfs();
}

bool WebStorage::syncing() {
  return quillo_web_syncing() != 0;
}

}  // namespace platform
