// One frame of a UI-heavy scene: 300 nodes (images, buttons) and 40 wrapped
// Persian texts, with rendering off and with the software renderer.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "text/shaper.hpp"

namespace {

std::string assetDir() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  return dir ? dir : QUILLO_BENCH_ASSET_DIR;
}

// Both anchors and the pivot sit at (0, 0), so r reads directly as offset and size inside the
// parent. The parent owns the new node; the caller gets a reference to it.
engine::Node& box(engine::Node& parent, const std::string& name, engine::Rect r) {
  auto& n = parent.addChild(name);
  n.rect.anchorMin = {0.f, 0.f};
  n.rect.anchorMax = {0.f, 0.f};
  n.rect.pivot = {0.f, 0.f};
  n.rect.anchoredPosition = {r.x, r.y};
  n.rect.sizeDelta = {r.w, r.h};
  return n;
}

const char* kLines[] = {
    "بازیکن شماره یک با امتیاز بالا در جدول هفته",
    "کلمه‌های تازه را پیدا کن و سکه بگیر",
    "مرحله بعدی آماده است، ادامه بده",
    "جایزه روزانه را فراموش نکن",
};

// texts points at components that the scene's nodes own, so the pointers are good only while the
// app lives. shaped[v][i] is the string for texts[i] in variant v, and the three lists must keep
// the same order and length of 40.
struct UiScene {
  std::vector<engine::Text*> texts;
  std::vector<std::string> shaped[2];
};

// 40 rows of 7 nodes plus 20 decorations: 300 nodes, 40 texts.
void build(engine::Node& root, UiScene& s) {
  // The background counts as one of the 20 decorations; the 19 stars are the rest.
  auto& bg = box(root, "Background", {0, 0, 1080, 1920});
  bg.addComponent<engine::Image>(engine::Color{30, 40, 70, 255});
  for (int i = 0; i < 19; ++i) {
    box(bg, "Star" + std::to_string(i), {40.f + 50.f * static_cast<float>(i), 20, 30, 30})
        .addComponent<engine::Image>(engine::Color{255, 220, 90, 200});
  }
  for (int i = 0; i < 40; ++i) {
    // Rows are 44 high with a step of 46, leaving a gap of 2. The last one, i = 39, starts at 70 +
    // 46 * 39 = 1864 and ends at 1908, still inside the 1920 background.
    float y = 70.f + 46.f * static_cast<float>(i);
    auto& row = box(bg, "Row" + std::to_string(i), {40, y, 1000, 44});
    row.addComponent<engine::Image>(engine::Color{60, 80, 130, 255});
    row.addComponent<engine::Button>();
    box(row, "Icon", {4, 4, 36, 36}).addComponent<engine::Image>(engine::Color{200, 90, 90, 255});
    box(row, "Badge", {44, 8, 28, 28}).addComponent<engine::Image>(engine::Color{90, 200, 90, 255});
    for (int k = 0; k < 3; ++k) {
      // Pips start at 80, 100 and 120, so the last ends at 132, clear of the label at 150.
      box(row, "Pip" + std::to_string(k), {80.f + 20.f * static_cast<float>(k), 16, 12, 12})
          .addComponent<engine::Image>(engine::Color{255, 255, 255, 160});
    }
    auto& label = box(row, "Label", {150, 0, 840, 44});
    auto& t = label.addComponent<engine::Text>("", 20);
    t.hAlign = engine::Text::HAlign::Right;
    s.texts.push_back(&t);
  }
  for (int v = 0; v < 2; ++v) {
    for (int i = 0; i < 40; ++i) {
      std::string logical = std::string(kLines[(i + v) % 4]) + " " + std::to_string(i);
      // Shaping happens here, once, so the relayout benchmark times setText and the frame but not
      // this call.
      s.shaped[v].push_back(quillo::text::persianDisplayFix(logical));
    }
  }
  for (int i = 0; i < 40; ++i) {
    s.texts[static_cast<std::size_t>(i)]->setText(s.shaped[0][static_cast<std::size_t>(i)]);
  }
}

std::unique_ptr<engine::App> makeApp(bool video, UiScene& s) {
  engine::AppConfig cfg;
  cfg.video = video;
  cfg.headless = video;
  cfg.asset_dir = assetDir();
  auto app = std::make_unique<engine::App>(cfg);
  if (!app->init()) {
    return nullptr;
  }
  // The builder keeps a reference to s, so s must outlive the app. The benchmarks declare s before
  // app, which destroys the app first.
  app->scenes().registerScene(0, "Bench", [&s](engine::Scene& sc) { build(sc.root(), s); });
  app->scenes().loadScene(0);
  app->scenes().processPendingLoads();
  // Warm caches: fonts, glyph textures, first layout.
  for (int i = 0; i < 3; ++i) {
    app->tick(1.0 / 60.0);
  }
  return app;
}

void BM_UiFrameUpdateLayout(benchmark::State& state) {
  UiScene s;
  auto app = makeApp(false, s);
  for (auto _ : state) {
    app->tick(1.0 / 60.0);
  }
}
BENCHMARK(BM_UiFrameUpdateLayout)->Unit(benchmark::kMicrosecond);

// Every text changes every frame: the worst case for layout.
void BM_UiFrameUpdateRelayoutAll(benchmark::State& state) {
  UiScene s;
  auto app = makeApp(false, s);
  int v = 0;
  for (auto _ : state) {
    // build() left variant 0 on show, so the first timed frame switches to variant 1 and no
    // iteration sets a text to what it already holds.
    v ^= 1;
    for (std::size_t i = 0; i < s.texts.size(); ++i) {
      s.texts[i]->setText(s.shaped[v][i]);
    }
    app->tick(1.0 / 60.0);
  }
}
BENCHMARK(BM_UiFrameUpdateRelayoutAll)->Unit(benchmark::kMicrosecond);

void BM_UiFrameSoftwareRender(benchmark::State& state) {
  UiScene s;
  auto app = makeApp(true, s);
  if (!app) {
    state.SkipWithError("no offscreen video");
    return;
  }
  for (auto _ : state) {
    app->tick(1.0 / 60.0);
  }
}
BENCHMARK(BM_UiFrameSoftwareRender)->Unit(benchmark::kMicrosecond);

}  // namespace
