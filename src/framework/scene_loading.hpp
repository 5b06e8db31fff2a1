#pragma once

#include <string>
#include <string_view>

// Scene changes and the per-scene entry counters. CUtils is shared with other
// areas of the game, each adding its own helpers.
namespace quillo::CUtils {

// Loads the scene at a build index at the end of this frame, with or without
// the screen fader. "Main" is always entered without the fade.
void LoadScene(int sceneIndex, bool useScreenFader);
// Loads the active scene again.
void ReloadScene(bool useScreenFader);

// Ends the game after this frame (the settings are saved on the way out).
void QuitApplication();

// Counts one more entry into a scene (wrapper key "numof_enter_scene_" + name)
// and returns the new count.
int IncreaseNumofEnterScene(std::string_view sceneName);
int GetNumofEnterScene(std::string_view sceneName);
std::string NumofEnterSceneKey(std::string_view sceneName);

}  // namespace quillo::CUtils
