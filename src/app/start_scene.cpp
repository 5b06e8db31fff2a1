#include "app/start_scene.hpp"

#include "engine/scene.hpp"

namespace quillo::app {

void buildStartScene(engine::Scene& scene) {
  auto& canvas = scene.root().addChild("Canvas");
  canvas.rect.stretch();
}

}  // namespace quillo::app
