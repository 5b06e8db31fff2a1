/*
 * Gives scenes their moving decorations and their full-screen background. addBackdrop shows the
 * named picture if its art exists, and two plain colour layers otherwise; either way a
 * ContrastFollower gets a callback that switches the look. Spinner and Bobbing change their own
 * node's rect on each update.
 */
#include "framework/scene_look.hpp"

#include <cmath>
#include <string>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/render/resources.hpp"
#include "engine/scene.hpp"
#include "engine/ui/image.hpp"
#include "framework/contrast_follower.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"

namespace quillo {

void Spinner::update() {
  auto& r = node().rect.rotation;
  // fmod keeps the angle below a full turn, so it never grows large enough to lose float
  // precision. At 240 degrees per second, 350 plus a 0.1 s frame gives 374, stored as 14. Unscaled
  // time keeps it turning at time scale 0.
  r = std::fmod(
      r + degrees_per_sec * static_cast<float>(engine::App::get().time().unscaledDeltaTime), 360.f);
}

void Bobbing::awake() {
  // Taken once as the resting height; update overwrites y from it, so a later move of y by other
  // code does not last.
  base_y_ = node().rect.anchoredPosition.y;
}

void Bobbing::update() {
  t_ += engine::App::get().time().deltaTime;
  // The offset comes from the total time, not from the last position. With period 4, phase 0 and
  // amplitude 10, t_ = 1 gives sin(pi/2) = 1, so y is base_y_ + 10. The period must not be zero.
  double angle = 2.0 * 3.14159265358979 * t_ / period_sec_ + phase_;
  node().rect.anchoredPosition.y = base_y_ + amplitude_ * static_cast<float>(std::sin(angle));
}

engine::Color backdropTint(bool high_contrast) {
  // Even a white patch of the picture, so dimmed, keeps white text at AA.
  return high_contrast ? engine::Color{96, 92, 120, 255} : engine::Color{};
}

engine::Color plainBackdrop(bool high_contrast) {
  return high_contrast ? engine::Color{20, 12, 44, 255} : engine::Color{46, 30, 102, 255};
}

engine::Color plainBackdropGlow(bool high_contrast) {
  return high_contrast ? engine::Color{30, 20, 64, 255} : engine::Color{72, 48, 150, 255};
}

engine::Node& addBackdrop(engine::Node& canvas, std::string_view art_name) {
  auto& bg = canvas.addChild("Background");
  bg.rect.stretch();
  std::string art = look::artPath(art_name);
  engine::App* app = engine::App::instance();
  if (app && app->resources().exists(art)) {
    // High contrast shows the picture's dimmed copy (art/<name>_dim); a
    // tint is the fallback, dearer to draw with the software renderer.
    std::string dim = look::artPath(std::string(art_name) + "_dim");
    // An empty dim marks the dimmed copy as missing, and show then tints the normal picture.
    if (!app->resources().exists(dim)) {
      dim.clear();
    }
    auto& picture = bg.addComponent<engine::Image>(art);
    picture.raycastEnabled = false;
    // The ContrastFollower keeps this lambda after the function returns. The strings are therefore
    // copied, and the Image it refers to must stay at its address.
    auto show = [&picture, art, dim](bool high) {
      picture.sprite = high && !dim.empty() ? dim : art;
      picture.color = high && dim.empty() ? backdropTint(true) : engine::Color{};
    };
    show(DisplaySettings::HighContrast());
    if (app->renderEnabled()) {
      // Full screen: started on the worker while the rest of the scene is built.
      const float scale = app->renderContext().scale;
      // show has to run first, so that picture.sprite names the variant in use. The size is in
      // scaled pixels: a side of 1000 at scale 1.5 asks for 1500.
      app->resources().prefetchExact(picture.sprite,
                                     static_cast<int>(std::lround(engine::kCanvasWidth * scale)),
                                     static_cast<int>(std::lround(engine::kCanvasHeight * scale)));
    }
    bg.addComponent<ContrastFollower>(std::move(show));
    return bg;
  }
  auto& plain = bg.addComponent<engine::Image>(plainBackdrop(DisplaySettings::HighContrast()));
  plain.raycastEnabled = false;
  auto& glow_node = look::place(bg, "Glow", {0.f, 1320.f}, {1080.f, 1200.f});
  auto& glow =
      glow_node.addComponent<engine::Image>(plainBackdropGlow(DisplaySettings::HighContrast()));
  glow.raycastEnabled = false;
  bg.addComponent<ContrastFollower>([&plain, &glow](bool high) {
    plain.color = plainBackdrop(high);
    glow.color = plainBackdropGlow(high);
  });
  return bg;
}

}  // namespace quillo
