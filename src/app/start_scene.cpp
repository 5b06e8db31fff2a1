/*
 * Builds a simple start screen in code: a backdrop, title, blurb, tap counter and play button on
 * one canvas. A tap on the button reaches StartScreen::onTap(), which raises the count and
 * rewrites the counter's text, while a state provider reports the same count to the driver.
 * Persian strings are shaped for display before they are set, and the logical string is handed
 * over beside the shaped one.
 */
#include "app/start_scene.hpp"

#include <spdlog/spdlog.h>

#include "engine/inspector.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "text/shaper.hpp"
#include "text/text_fixer.hpp"

namespace quillo::app {
namespace {

constexpr const char* kTitle = "کوئیلو";
constexpr const char* kPlay = "شروع بازی";
constexpr const char* kBlurb =
    "حروف را روی چرخ به هم وصل کن تا کلمه‌ها ساخته شوند.\n"
    "هر کلمه‌ی درستی که جدول ندارد، سکه‌ی بیشتری برایت می‌آورد و با هر "
    "مرحله، "
    "تکه‌ای تازه از داستان باز می‌شود.\n"
    "آماده‌ای؟";

// Counts taps on the play button and shows them, so the driver and the
// renderer can be checked end to end before the game's own scenes exist.
class StartScreen : public engine::Component {
 public:
  explicit StartScreen(engine::Text& counter) : counter_(counter) {}

  void awake() override {
    // The provider captures this component, so the token of its registration is kept as a member.
    token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
      state["start"] = {{"taps", taps_}};
    });
  }
  void onTap() {
    ++taps_;
    spdlog::info("start: play pressed ({} times)", taps_);
    std::string logical = "ضربه‌ها: " + std::to_string(taps_);
    counter_.setText(text::persianDisplayFix(logical), logical);
  }

 private:
  // Held by reference: the text element must live as long as this component does.
  engine::Text& counter_;
  int taps_ = 0;
  engine::Inspector::Token token_;
};

// Ties the node to a single point, halfway across the parent at its y = 0 edge, with the pivot in
// the node's own middle. As both anchors are equal, size is the full size and pos places the
// centre: a band at y 420 with height 300 covers 270 to 570.
engine::Node& place(engine::Node& parent, const char* name, engine::Vec2 pos, engine::Vec2 size) {
  auto& n = parent.addChild(name);
  n.rect.anchorMin = {0.5f, 0.f};
  n.rect.anchorMax = {0.5f, 0.f};
  n.rect.pivot = {0.5f, 0.5f};
  n.rect.anchoredPosition = pos;
  n.rect.sizeDelta = size;
  return n;
}

// Shapes a multi-line Persian text for a wrapping Text element, keeping the
// wrapped lines in reading order.
void setWrappedPersian(engine::Text& text, const std::string& logical) {
  // The callback lays out a trial text in the real element and returns where its lines start, so
  // the breaks follow the font, size and width in use.
  std::string shaped = text::fixWrappedText(logical, [&text](std::string_view line) {
    text.setText(std::string(line));
    text.forceLayout();
    std::vector<std::size_t> starts;
    for (int s : text.lineStartIndexes()) {
      starts.push_back(static_cast<std::size_t>(s));
    }
    return starts;
  });
  // The trials leave their own text in the element, so the final one is set last.
  text.setText(shaped, logical);
}

}  // namespace

void buildStartScene(engine::Scene& scene) {
  auto& canvas = scene.root().addChild("Canvas");
  canvas.rect.stretch();
  canvas.addComponent<engine::Image>(engine::Color{38, 28, 84, 255});

  auto& band = place(canvas, "Band", {0.f, 420.f}, {1080.f, 300.f});
  // Decoration only: with raycasts off, it is passed over when a tap looks for its target.
  band.addComponent<engine::Image>(engine::Color{58, 44, 122, 255}).raycastEnabled = false;
  auto& panel = place(canvas, "Panel", {0.f, 1010.f}, {900.f, 640.f});
  panel.addComponent<engine::Image>(engine::Color{52, 40, 110, 255}).raycastEnabled = false;

  auto& title = place(canvas, "Title", {0.f, 420.f}, {900.f, 220.f});
  auto& title_text = title.addComponent<engine::Text>(text::persianDisplayFix(kTitle), 160,
                                                      engine::Color{255, 214, 102, 255});
  title_text.setFont("fonts/Vazirmatn-Bold.ttf");
  title_text.setText(text::persianDisplayFix(kTitle), kTitle);

  auto& blurb = place(canvas, "Blurb", {0.f, 1010.f}, {820.f, 600.f});
  auto& blurb_text = blurb.addComponent<engine::Text>("", 48, engine::Color{236, 232, 255, 255});
  blurb_text.hAlign = engine::Text::HAlign::Right;
  blurb_text.vAlign = engine::Text::VAlign::Middle;
  blurb_text.setLineSpacing(1.25f);
  // Comes after the alignment and line spacing, so the text is measured in the element as it will
  // be shown.
  setWrappedPersian(blurb_text, kBlurb);

  auto& counter = place(canvas, "Counter", {0.f, 1760.f}, {800.f, 90.f});
  auto& counter_text =
      counter.addComponent<engine::Text>("", 44, engine::Color{190, 180, 230, 255});

  auto& play = place(canvas, "Play", {0.f, 1560.f}, {620.f, 170.f});
  auto& play_image = play.addComponent<engine::Image>(engine::Color{255, 170, 51, 255});
  auto& play_label = play.addChild("Label");
  play_label.rect.stretch();
  auto& label_text = play_label.addComponent<engine::Text>("", 72, engine::Color{64, 34, 8, 255});
  label_text.setFont("fonts/Vazirmatn-Bold.ttf");
  label_text.setText(text::persianDisplayFix(kPlay), kPlay);

  // Needs the counter text to exist already. The button's callback then holds this screen by
  // reference, so the screen must outlive the button's last tap.
  auto& screen = canvas.addComponent<StartScreen>(counter_text);
  auto& button = play.addComponent<engine::Button>([&screen] { screen.onTap(); });
  button.targetImage = &play_image;
}

}  // namespace quillo::app
