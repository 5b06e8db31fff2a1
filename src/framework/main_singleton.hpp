#pragma once

#include <memory>

#include "engine/component.hpp"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace quillo {

// Keeps the level map's persistent parts (its `root`) alive across scene
// loads, and shows them only while "LevelMap" is the active scene. Only the
// first instance survives; later ones destroy themselves.
class MainSingleton : public engine::Component {
 public:
  static inline MainSingleton* instance = nullptr;

  // The object holding the persistent parts (set in the scene).
  engine::Node* root = nullptr;

  void awake() override;
  void onDestroy() override;

 private:
  void onSceneLoaded(engine::Scene& scene);

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool moved_ = false;
};

}  // namespace quillo
