#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine_fixture.hpp"

namespace enginetest {

inline std::string assetDir() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  return dir ? dir : "assets";
}

// Places a child at a canvas-style rect of its parent (top-left anchored).
inline engine::Node& box(engine::Node& parent, const std::string& name, engine::Rect r) {
  auto& n = parent.addChild(name);
  n.rect.anchorMin = {0.f, 0.f};
  n.rect.anchorMax = {0.f, 0.f};
  n.rect.pivot = {0.f, 0.f};
  n.rect.anchoredPosition = {r.x, r.y};
  n.rect.sizeDelta = {r.w, r.h};
  return n;
}

// The engine fixture with the game's assets (fonts) reachable; no video.
class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    app_->resources().setAssetDir(assetDir());
  }
};

// A headless App that renders with the software renderer, for pixel checks.
class RenderTest : public EngineTest {
 protected:
  engine::AppConfig appConfig() const override {
    engine::AppConfig cfg;
    cfg.headless = true;
    cfg.asset_dir = assetDir();
    return cfg;
  }

  // Reads the last frame; the canvas maps 1:1 to pixels in headless mode.
  void grab() { ASSERT_TRUE(app_->readPixels(pixels_, width_, height_)); }
  engine::Color pixel(int x, int y) const {
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                     static_cast<std::size_t>(x)) *
                    4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
  }

  std::vector<std::uint8_t> pixels_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace enginetest
