// Every UI widget on one screen, with Persian text: a visual smoke test and a
// first read for newcomers. Runs in a window; with --out FILE it renders a few
// frames headless (or offscreen at --window WxH) and writes a PNG.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/line_renderer.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/utf8.hpp"
#include "text/shaper.hpp"
#include "text/text_fixer.hpp"

namespace {

using engine::Color;
using engine::Node;
using engine::Rect;

// Anchors and pivot are all zero, so the rectangle is a plain offset from the parent's origin
// corner with an exact size. Coordinates are local to the parent: a label at {0, 0, 500, 140}
// inside the Play box covers the whole button.
Node& box(Node& parent, const std::string& name, Rect r) {
  auto& n = parent.addChild(name);
  n.rect.anchorMin = {0.f, 0.f};
  n.rect.anchorMax = {0.f, 0.f};
  n.rect.pivot = {0.f, 0.f};
  n.rect.anchoredPosition = {r.x, r.y};
  n.rect.sizeDelta = {r.w, r.h};
  return n;
}

// The element is made empty and filled through setText, because it needs two forms of the string:
// the shaped one to draw and the logical one as it was written.
engine::Text& label(Node& parent, const std::string& logical, int size, Rect r,
                    Color c = {255, 255, 255, 255}) {
  auto& t = box(parent, "Text", r).addComponent<engine::Text>("", size, c);
  t.setText(quillo::text::persianDisplayFix(logical), logical);
  return t;
}

// Shows several logical lines wrapped in reading order, as the game's text fixer does.
void paragraph(engine::Text& t, const std::string& logical) {
  // Handed to fixWrappedText as its measuring step: it puts a trial text in the element and
  // reports where each line begins. The layout must be forced before the indexes are read, or they
  // could belong to the text shown earlier. The lambda holds the element by reference, so it must
  // not outlive this call.
  auto wrap = [&t](std::string_view shaped) {
    t.setText(std::string(shaped));
    t.forceLayout();
    std::vector<std::size_t> starts;
    for (int s : t.lineStartIndexes()) {
      starts.push_back(static_cast<std::size_t>(s));
    }
    return starts;
  };
  // The argument is worked out before setText runs, so this final text replaces whatever trial
  // text the measuring left behind.
  t.setText(quillo::text::fixWrappedText(logical, wrap), logical);
}

void build(Node& root) {
  auto& bg = box(root, "Background", {0, 0, 1080, 1920});
  bg.addComponent<engine::Image>(Color{24, 34, 64, 255});

  auto& title = label(bg, "کلمه‌یاب", 96, {0, 40, 1080, 140}, {255, 214, 90, 255});
  title.setFont(engine::Resources::kBoldFont);

  // Created empty because the wrapping depends on the element's own width and font size;
  // paragraph() fills it once the element exists.
  auto& para = label(bg, "", 40, {90, 190, 900, 320});
  para.hAlign = engine::Text::HAlign::Right;
  para.vAlign = engine::Text::VAlign::Top;
  paragraph(para,
            "این یک متن آزمایشی است که در چند خط شکسته می‌شود.\nخط دوم "
            "کوتاه "
            "است.\n"
            "اعداد: 123 و کلمه‌های پیوسته مثل «یک بازی خوب»\nاِعراب: کِتابِ خوبی بَرای "
            "مَن");

  auto& play = box(bg, "Play", {290, 520, 500, 140});
  play.addComponent<engine::Image>(Color{60, 170, 90, 255});
  play.addComponent<engine::Button>([] { spdlog::info("sandbox: play tapped"); });
  label(play, "شروع بازی", 60, {0, 0, 500, 140});

  auto& toggle_node = box(bg, "Sound", {90, 700, 420, 100});
  toggle_node.addComponent<engine::Image>(Color{255, 255, 255, 30});
  auto& toggle = toggle_node.addComponent<engine::Toggle>(true);
  auto& check_bg = box(toggle_node, "Box", {330, 20, 60, 60});
  check_bg.addComponent<engine::Image>(Color{240, 240, 240, 255});
  auto& check = box(check_bg, "Check", {10, 10, 40, 40});
  check.addComponent<engine::Image>(Color{60, 170, 90, 255});
  // The toggle gets a plain pointer to a node that belongs to the tree, so the check node must
  // stay alive as long as the toggle uses it.
  toggle.checkmark = &check;
  auto& tl = label(toggle_node, "صدا", 48, {0, 0, 310, 100});
  tl.hAlign = engine::Text::HAlign::Right;

  auto& field_node = box(bg, "Name", {560, 700, 430, 100});
  field_node.addComponent<engine::Image>(Color{250, 250, 250, 255});
  // The typed text and the hint are built before the field, since the field's constructor takes
  // both. They share one rectangle, so the hint sits exactly where the typed text will appear.
  auto& ft = label(field_node, "", 44, {20, 0, 390, 100}, {20, 20, 20, 255});
  ft.hAlign = engine::Text::HAlign::Right;
  auto& hint = label(field_node, "نام شما", 44, {20, 0, 390, 100}, {140, 140, 140, 255});
  hint.hAlign = engine::Text::HAlign::Right;
  auto& field = field_node.addComponent<engine::InputField>(ft, &hint);
  field.characterLimit = 16;
  // Shaping is applied as a display step, so the field can go on editing the logical text while
  // the shaped form is drawn.
  field.setDisplayTransform(
      [](const std::string& s) { return quillo::text::persianDisplayFix(s); });

  auto& ring = box(bg, "Timer", {90, 850, 200, 200});
  auto& ring_img = ring.addComponent<engine::Image>(Color{255, 120, 80, 255});
  ring_img.fillMethod = engine::Image::FillMethod::Radial360;
  ring_img.fillOrigin = engine::Image::FillOrigin::Top;
  // 0.68 of a full turn is about 245 degrees.
  ring_img.fillAmount = 0.68f;
  auto& bar_bg = box(bg, "BarBack", {340, 900, 650, 60});
  bar_bg.addComponent<engine::Image>(Color{255, 255, 255, 40});
  auto& bar =
      box(bar_bg, "Bar", {0, 0, 650, 60}).addComponent<engine::Image>(Color{90, 160, 255, 255});
  bar.fillMethod = engine::Image::FillMethod::Horizontal;
  bar.fillOrigin = engine::Image::FillOrigin::Right;
  // 0.4 of the 650 wide bar is 260 units, measured from the right edge as a right-to-left reader
  // expects.
  bar.fillAmount = 0.4f;

  auto& view = box(bg, "List", {90, 1100, 900, 500});
  view.addComponent<engine::Image>(Color{0, 0, 0, 80});
  auto& content = view.addChild("Content");
  content.rect.anchorMin = {0.f, 0.f};
  content.rect.anchorMax = {1.f, 0.f};
  content.rect.pivot = {0.5f, 0.f};
  // The width comes from the anchors, which span the parent from 0 to 1, so the size adds nothing
  // to it. The height is 15 rows of 110, or 1650, against a view of 500, which leaves something to
  // scroll. Change it together with the loop's row count.
  content.rect.sizeDelta = {0.f, 15 * 110.f};
  view.addComponent<engine::ScrollRect>(content);
  for (int i = 0; i < 15; ++i) {
    // Rows are 100 high at a pitch of 110, which leaves gaps of 10. The last one starts at 14 *
    // 110 = 1540 and ends at 1640, inside the content's 1650.
    auto& row =
        box(content, "Row" + std::to_string(i), {10, 110.f * static_cast<float>(i), 880, 100});
    row.addComponent<engine::Image>(Color{70, 90, 150, 255});
    row.addComponent<engine::Button>();
    auto& t = label(row, "ردیف شماره " + std::to_string(i + 1), 44, {20, 0, 840, 100});
    t.hAlign = engine::Text::HAlign::Right;
  }
  auto& fade = box(bg, "Faded", {90, 1640, 900, 100});
  fade.addComponent<engine::CanvasGroup>(0.4f);
  fade.addComponent<engine::Image>(Color{255, 255, 255, 255});
  label(fade, "نیمه‌شفاف", 48, {0, 0, 900, 100}, {0, 0, 0, 255});

  // The box covers the whole background, so the points below can be given in screen layout units.
  auto& trail = box(bg, "Trail", {0, 0, 1080, 1920})
                    .addComponent<engine::LineRenderer>(24.f, Color{255, 214, 90, 220});
  trail.setPoints({{120, 1800}, {400, 1760}, {560, 1860}, {960, 1780}});
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  int ww = 0, wh = 0;
  for (int i = 1; i < argc; ++i) {
    // An option in last place, with no value after it, is ignored.
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      out = argv[++i];
    } else if (!std::strcmp(argv[i], "--window") && i + 1 < argc) {
      // Text that doesn't start with a number leaves both sizes at 0, which counts as no --window
      // at all.
      std::sscanf(argv[++i], "%dx%d", &ww, &wh);
    }
  }
  engine::AppConfig cfg;
  cfg.title = "Quillo UI sandbox";
  const char* assets = std::getenv("QUILLO_ASSET_DIR");
  cfg.asset_dir = assets ? assets : QUILLO_SANDBOX_ASSET_DIR;
  // A PNG is rendered headless unless a window size was given too; then the app gets that size and
  // is not headless.
  cfg.headless = !out.empty() && ww == 0;
  if (ww > 0) {
    cfg.window_width = ww;
    cfg.window_height = wh;
  }
  engine::App app(cfg);
  if (!app.init()) {
    return 1;
  }
  app.scenes().registerScene(0, "Widgets", [](engine::Scene& s) { build(s.root()); });
  app.scenes().loadScene(0);
  app.scenes().processPendingLoads();
  if (out.empty()) {
    return app.run();
  }
  // Each tick gets a fixed step of 1/60 s rather than measured time, so the three frames before
  // the picture stand for 0.05 s on any machine.
  for (int i = 0; i < 3; ++i) {
    app.tick(1.0 / 60.0);
  }
  return app.saveScreenshot(out) ? 0 : 1;
}
