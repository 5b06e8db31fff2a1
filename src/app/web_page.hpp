#pragma once

namespace engine {
class App;
}

namespace quillo::app {

// What the game does for the page around it: the driver as
// window.quilloDriver, the browser's back button as the back key, the first
// frame's time, and the data folder's mirror kept up to date.
void installWebPage(engine::App& app);

// Brings IndexedDB up to date when this frame wrote settings or files.
void syncDataFolder(bool settings_written);

}  // namespace quillo::app
