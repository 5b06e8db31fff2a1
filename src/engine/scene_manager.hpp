#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene.hpp"

namespace engine {

// Builds a scene's node tree in code.
using SceneBuilder = std::function<void(Scene&)>;

// A scene load in progress. The scene is built at once; it becomes active at the
// end of the first frame in which allowSceneActivation is true. progress stops
// at 0.9 while activation is held, as players of other engines expect.
struct AsyncSceneLoad {
  int buildIndex = -1;
  bool allowSceneActivation = true;
  float progress = 0.f;
  bool isDone = false;
};

// Owns the active scene and the persistent root, and the registry that maps
// build indexes to scene builders. Loads happen at the end of the frame.
class SceneManager {
 public:
  SceneManager();
  ~SceneManager();

  // Registers the builder of a build index.
  void registerScene(int build_index, std::string name, SceneBuilder builder);
  bool hasScene(int build_index) const;
  std::optional<int> indexOf(std::string_view name) const;
  std::string nameOf(int build_index) const;

  // Replaces the active scene with a fresh one at the end of this frame.
  void loadScene(int build_index);
  void loadScene(std::string_view name);
  // Builds the scene now and activates it once allowed.
  std::shared_ptr<AsyncSceneLoad> loadSceneAsync(int build_index);

  Scene* activeScene() { return active_.get(); }
  const Scene* activeScene() const { return active_.get(); }
  // Nodes under this root survive scene loads.
  Node& persistentRoot() { return *persistent_; }
  // Moves a top-level node of the active scene under the persistent root.
  void dontDestroyOnLoad(Node& node);
  // Runs after a scene became active.
  void addSceneLoadedListener(std::function<void(Scene&)> listener);

  // Engine internals: called by App at the end of a frame.
  void processPendingLoads();
  bool hasPendingLoad() const { return pending_index_.has_value(); }
  // Tears the active scene and the persistent nodes down (quit).
  void shutdown();

 private:
  struct Entry {
    std::string name;
    SceneBuilder builder;
  };
  std::unique_ptr<Scene> build(int build_index);
  void activate(std::unique_ptr<Scene> scene);

  std::map<int, Entry> registry_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Node> persistent_;
  std::optional<int> pending_index_;
  std::shared_ptr<AsyncSceneLoad> async_;
  std::unique_ptr<Scene> async_scene_;
  std::vector<std::function<void(Scene&)>> loaded_listeners_;
};

}  // namespace engine
