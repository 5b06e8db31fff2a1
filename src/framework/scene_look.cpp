#include "framework/scene_look.hpp"

#include <cmath>
#include <string>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/render/resources.hpp"
#include "engine/scene.hpp"
#include "engine/ui/image.hpp"
#include "framework/dialog_look.hpp"

namespace quillo {

void Spinner::update() {
  auto& r = node().rect.rotation;
  r = std::fmod(
      r + degrees_per_sec * static_cast<float>(engine::App::get().time().unscaledDeltaTime), 360.f);
}

void Bobbing::awake() {
  base_y_ = node().rect.anchoredPosition.y;
}

void Bobbing::update() {
  t_ += engine::App::get().time().deltaTime;
  double angle = 2.0 * 3.14159265358979 * t_ / period_sec_ + phase_;
  node().rect.anchoredPosition.y = base_y_ + amplitude_ * static_cast<float>(std::sin(angle));
}

engine::Node& addBackdrop(engine::Node& canvas, std::string_view art_name) {
  auto& bg = canvas.addChild("Background");
  bg.rect.stretch();
  std::string art = look::artPath(art_name);
  engine::App* app = engine::App::instance();
  if (app && app->resources().exists(art)) {
    bg.addComponent<engine::Image>(art).raycastEnabled = false;
    if (app->renderEnabled()) {
      // Full screen: started on the worker while the rest of the scene is built.
      const float scale = app->renderContext().scale;
      app->resources().prefetchExact(art,
                                     static_cast<int>(std::lround(engine::kCanvasWidth * scale)),
                                     static_cast<int>(std::lround(engine::kCanvasHeight * scale)));
    }
    return bg;
  }
  bg.addComponent<engine::Image>(engine::Color{46, 30, 102, 255}).raycastEnabled = false;
  auto& glow = look::place(bg, "Glow", {0.f, 1320.f}, {1080.f, 1200.f});
  glow.addComponent<engine::Image>(engine::Color{72, 48, 150, 255}).raycastEnabled = false;
  return bg;
}

}  // namespace quillo
