// Persian text in a text element that wraps: on the left as the element wraps
// shaped text by itself (lines come out last first), on the right after the
// multi-line fixer (lines in reading order), at three widths. With --out FILE
// it renders headless and writes a PNG; otherwise it opens a window.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "text/shaper.hpp"
#include "text/text_fixer.hpp"

namespace {

constexpr const char* kSample =
    "در هر مرحله حروف را به هم وصل کن تا کلمه‌های پنهان جدول پیدا "
    "شوند.\n"
    "سکه‌ها برای راهنمایی هستند.";

engine::Node& box(engine::Node& parent, const std::string& name, engine::Rect r) {
  auto& n = parent.addChild(name);
  n.rect.anchorMin = {0.f, 0.f};
  n.rect.anchorMax = {0.f, 0.f};
  n.rect.pivot = {0.f, 0.f};
  n.rect.anchoredPosition = {r.x, r.y};
  n.rect.sizeDelta = {r.w, r.h};
  return n;
}

engine::Text& panel(engine::Node& parent, engine::Rect r) {
  auto& n = box(parent, "Panel", r);
  n.addComponent<engine::Image>(engine::Color{255, 255, 255, 24});
  auto& t = box(n, "Text", {10, 10, r.w - 20, r.h - 20}).addComponent<engine::Text>("", 36);
  t.hAlign = engine::Text::HAlign::Right;
  t.vAlign = engine::Text::VAlign::Top;
  return t;
}

void build(engine::Node& root) {
  box(root, "Background", {0, 0, 1080, 1920})
      .addComponent<engine::Image>(engine::Color{20, 24, 40, 255});
  const float widths[] = {500.f, 400.f, 300.f};
  float y = 40.f;
  for (float w : widths) {
    // As the element wraps shaped text on its own.
    auto& raw = panel(root, {20, y, w, 560});
    raw.setText(quillo::text::persianDisplayFix(kSample), kSample);
    // After the multi-line fixer.
    auto& fixed = panel(root, {1060 - w, y, w, 560});
    auto wrap = [&fixed](std::string_view shaped) {
      fixed.setText(std::string(shaped));
      fixed.forceLayout();
      std::vector<std::size_t> starts;
      for (int s : fixed.lineStartIndexes()) {
        starts.push_back(static_cast<std::size_t>(s));
      }
      return starts;
    };
    fixed.setText(quillo::text::fixWrappedText(kSample, wrap), kSample);
    y += 600.f;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      out = argv[++i];
    }
  }
  engine::AppConfig cfg;
  cfg.title = "Quillo text wrap sandbox";
  const char* assets = std::getenv("QUILLO_ASSET_DIR");
  cfg.asset_dir = assets ? assets : QUILLO_SANDBOX_ASSET_DIR;
  cfg.headless = !out.empty();
  engine::App app(cfg);
  if (!app.init()) {
    return 1;
  }
  app.scenes().registerScene(0, "TextWrap", [](engine::Scene& s) { build(s.root()); });
  app.scenes().loadScene(0);
  app.scenes().processPendingLoads();
  if (out.empty()) {
    return app.run();
  }
  for (int i = 0; i < 3; ++i) {
    app.tick(1.0 / 60.0);
  }
  return app.saveScreenshot(out) ? 0 : 1;
}
