#pragma once

#include <string>

#include "engine/scene_manager.hpp"
#include "framework/music.hpp"

namespace engine {
class Scene;
}

namespace quillo {

// Adds the scene framework's parts to a scene that another part of the game
// builds: a scene controller (entry counter, the scene's music, the service
// holder) and the scene's dialog manager.
void addSceneFramework(engine::Scene& scene, const std::string& sceneName, Music::Type music);

// Wraps a scene builder so that its scene gets the framework's parts too.
engine::SceneBuilder withSceneFramework(engine::SceneBuilder build, std::string sceneName,
                                        Music::Type music);

}  // namespace quillo
