#pragma once

#include <memory>
#include <string>

#include "engine/node.hpp"

namespace engine {

// Canvas reference size: every scene root is one 1080x1920 portrait canvas.
inline constexpr float kCanvasWidth = 1080.f;
inline constexpr float kCanvasHeight = 1920.f;

// A loaded scene: its build index, its name and its root node (the canvas).
class Scene {
 public:
  Scene(int build_index, std::string name);

  int buildIndex() const { return build_index_; }
  const std::string& name() const { return name_; }
  Node& root() { return *root_; }
  const Node& root() const { return *root_; }
  bool isLive() const { return live_; }

  // Makes the scene live: every component wakes, then every one is enabled.
  void activate();
  // Runs onDisable/onDestroy for everything (the scene is being unloaded).
  void tearDown();

 private:
  int build_index_;
  std::string name_;
  std::unique_ptr<Node> root_;
  bool live_ = false;
};

}  // namespace engine
