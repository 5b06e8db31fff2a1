/*
 * Routes scene changes through the screen fader or straight to the scene manager, and counts scene
 * entries in the scrambled settings. ReloadScene goes through LoadScene with the active scene's
 * index, so the same checks apply, and Main is reloaded without a fade too.
 */
#include "framework/scene_loading.hpp"

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "framework/scene_table.hpp"
#include "framework/screen_fader.hpp"
#include "platform/settings.hpp"

namespace quillo::CUtils {

void LoadScene(int sceneIndex, bool useScreenFader) {
  engine::SceneManager& scenes = engine::App::get().scenes();
  // Checked before a fade starts; otherwise the screen would go dark for a scene that is not
  // registered.
  if (!scenes.hasScene(sceneIndex)) {
    spdlog::error("scenes: no scene at build index {}; staying here", sceneIndex);
    return;
  }
  // The puzzle opens straight away: its scene is preloaded behind the map.
  if (sceneIndex == kMainScene) {
    useScreenFader = false;
  }
  if (useScreenFader) {
    if (ScreenFaderMainScene::instance) {
      // The fader loads the scene itself once its fade-out time is over. Without the return, the
      // scene would also be loaded at once.
      ScreenFaderMainScene::instance->GotoScene(sceneIndex);
      return;
    }
    spdlog::warn("scenes: no screen fader; loading scene {} without the fade", sceneIndex);
  }
  scenes.loadScene(sceneIndex);
}

void ReloadScene(bool useScreenFader) {
  const engine::Scene* active = engine::App::get().scenes().activeScene();
  if (!active) {
    spdlog::error("scenes: no active scene to reload");
    return;
  }
  LoadScene(active->buildIndex(), useScreenFader);
}

void QuitApplication() {
  spdlog::info("app: the player quits");
  engine::App::get().requestQuit();
}

std::string NumofEnterSceneKey(std::string_view sceneName) {
  return "numof_enter_scene_" + std::string(sceneName);
}

int GetNumofEnterScene(std::string_view sceneName) {
  return platform::Settings::current().scrambled().getInt(NumofEnterSceneKey(sceneName));
}

int IncreaseNumofEnterScene(std::string_view sceneName) {
  auto& store = platform::Settings::current().scrambled();
  std::string key = NumofEnterSceneKey(sceneName);
  // Counts from the stored value: a stored 4 is written back and returned as 5.
  int count = store.getInt(key) + 1;
  store.setInt(key, count);
  return count;
}

}  // namespace quillo::CUtils
