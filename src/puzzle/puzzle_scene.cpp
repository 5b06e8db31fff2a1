#include "puzzle/puzzle_scene.hpp"

#include <string>
#include <tuple>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/line_renderer.hpp"
#include "engine/ui/text.hpp"
#include "framework/display_settings.hpp"
#include "framework/my_button.hpp"
#include "framework/persian_label.hpp"
#include "levels/level_files.hpp"
#include "player/currency_handler.hpp"
#include "player/game_state.hpp"
#include "puzzle/backdrop.hpp"
#include "puzzle/coin_counter.hpp"
#include "puzzle/hand_sides.hpp"
#include "puzzle/line_drawer.hpp"
#include "puzzle/main_controller.hpp"
#include "puzzle/mono_utils.hpp"
#include "puzzle/pan.hpp"
#include "puzzle/puzzle_dialogs.hpp"
#include "puzzle/puzzle_palette.hpp"
#include "puzzle/scene_parts.hpp"
#include "puzzle/shape.hpp"
#include "puzzle/text_preview.hpp"
#include "puzzle/word_region.hpp"
#include "puzzle/word_report_offer.hpp"
#include "text/digits.hpp"

namespace quillo {
namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;
using scene_parts::kGold;
using scene_parts::kGoldDark;
using scene_parts::kWhite;
using scene_parts::place;
using scene_parts::shape;

constexpr const char* kBold = "fonts/Vazirmatn-Bold.ttf";

// Canvas layout (1080 x 1920, y down). The board's rectangle is the one the
// level generator checks every level against, so every level fits it.
constexpr float kBoardX = 40.f;
// The vertical bands are packed tightly. The board ends at 236 + 720 = 956 and its backing panel
// at 978, the preview's box runs from 980 to 1100, and the wheel's disc starts at 1478 - 340 =
// 1138. Moving or resizing one of them means checking its neighbours.
constexpr float kBoardY = 236.f;
constexpr float kBoardW = 1000.f;
constexpr float kBoardH = 720.f;
constexpr Vec2 kPreviewCentre{540.f, 1040.f};
constexpr Vec2 kWheelCentre{540.f, 1478.f};
constexpr float kWheelDisc = 680.f;
// Wheel units to canvas units: a 7-letter wheel's radius of 120 becomes 264.
constexpr float kWheelScale = 2.2f;

constexpr Color kGlass{255, 255, 255, 34};

// Makes a one-line bold text. The two strings are two forms of the same content: for the hint
// price, display comes from text::displayNumber and logical from std::to_string. Callers whose
// text comes later pass two empty strings and keep the returned reference.
engine::Text& label(Node& n, const std::string& display, const std::string& logical, int size,
                    Color c) {
  auto& t = n.addComponent<engine::Text>(display, size, c);
  t.setFont(kBold);
  t.setText(display, logical);
  t.setWrap(false);
  return t;
}

// A round glass button with a label for the driver and a drawn icon.
engine::Button& roundButton(Node& parent, const std::string& name, Vec2 centre, float size,
                            const std::string& driver_label) {
  Node& n = place(parent, name, centre, {size, size});
  // The corner is a fraction of the shorter side, so 0.5 on this square node gives a circle.
  auto& face = shape(n, puzzlePalette(DisplaySettings::HighContrast()).buttonFace, 0.5f);
  face.lipDepth = 6.f;
  face.lipColor = {20, 10, 50, 70};
  // A Shape ignores raycasts unless told otherwise, so the face has to opt in for a press to land
  // on the button's node. The icon shapes drawn on top keep the default and let presses through.
  face.raycastEnabled = true;
  auto& button = n.addComponent<engine::Button>();
  button.setLabel(driver_label);
  return button;
}

void buildPauseIcon(Node& button) {
  // The offsets are from the button's centre: on the 112-unit pause button the bars sit at x 42
  // and 70, each 14 wide, with a gap of 14 between them.
  for (float x : {-14.f, 14.f}) {
    Node& bar =
        place(button, "Bar", {button.rect.sizeDelta.x / 2.f + x, button.rect.sizeDelta.y / 2.f},
              {14.f, 46.f});
    shape(bar, kWhite, 0.5f);
  }
}

// Two crossing arrows, the usual picture for "mix the letters".
void buildShuffleIcon(Node& button) {
  const Vec2 c{button.rect.sizeDelta.x / 2.f, button.rect.sizeDelta.y / 2.f};
  // The second pass mirrors the first across the horizontal centre line, so both arrows point
  // right and cross.
  for (float dir : {1.f, -1.f}) {
    Node& shaft = place(button, "Arrow", {c.x - 4.f, c.y}, {58.f, 11.f});
    shape(shaft, kWhite, 0.5f);
    shaft.rect.rotation = 28.f * dir;
    // The head's offset follows from the tilt. It lies 30 units right of the shaft's centre, and
    // 30 * tan 28 is about 16, close to the 15 used here, so a new angle needs a new offset too.
    Node& head = place(button, "Head", {c.x + 26.f, c.y + 15.f * dir}, {26.f, 26.f});
    auto& tri = shape(head, kWhite, 0.f);
    // A right-pointing triangle, as fractions of the 26-unit box. Once polygon is set, Shape
    // ignores the corner radius.
    tri.polygon = {{0.f, 0.f}, {1.f, 0.5f}, {0.f, 1.f}};
    head.rect.rotation = 28.f * dir;
  }
}

// A light bulb over the hint's price.
void buildHintIcon(Node& button) {
  const Vec2 c{button.rect.sizeDelta.x / 2.f, button.rect.sizeDelta.y / 2.f};
  Node& glow = place(button, "Glow", {c.x, c.y - 16.f}, {62.f, 62.f});
  shape(glow, Color{255, 226, 120, 90}, 0.5f);
  Node& bulb = place(button, "Bulb", {c.x, c.y - 16.f}, {42.f, 42.f});
  shape(bulb, Color{255, 230, 130, 255}, 0.5f, kGold);
  Node& base = place(button, "Base", {c.x, c.y + 10.f}, {20.f, 12.f});
  shape(base, Color{230, 230, 240, 255}, 0.3f);
  // On the 128-unit hint button the pill's centre is at 64 + 44 = 108, so it spans 88 to 128 and
  // ends level with the button's lower edge.
  Node& price_pill = place(button, "Price", {c.x, c.y + 44.f}, {96.f, 40.f});
  shape(price_pill, kGold, 0.5f, kGoldDark);
  // The price is read once, while the scene is being built, and the label keeps that value.
  const int price = CurrencyHandler::GetHintCoin();
  const std::string logical = std::to_string(price);
  Node& price_text = place(price_pill, "Text", {48.f, 18.f}, {96.f, 40.f});
  label(price_text, text::displayNumber(price), logical, 28, Color{80, 40, 0, 255});
}

void buildTopBar(Node& canvas, MainController& controller) {
  // The bar is 1080 wide and centred at 540, so x inside it equals canvas x. Its top is at 112 -
  // 75 = 37, so y inside it is canvas y less 37.
  Node& bar = place(canvas, "TopBar", {540.f, 112.f}, {1080.f, 150.f});

  auto& pause = roundButton(bar, "Pause", {972.f, 75.f}, 112.f, "pause");
  buildPauseIcon(pause.node());
  pause.addListener([] { ShowPauseDialog(); });

  Node& level_pill = place(bar, "Level", {540.f, 75.f}, {300.f, 92.f});
  shape(level_pill, kGlass, 0.5f);
  Node& level_text = place(level_pill, "Text", {150.f, 42.f}, {300.f, 92.f});
  // The label starts empty and the controller gets its pointer, which is why the controller must
  // exist before the top bar is built.
  controller.levelNumText = &label(level_text, "", "", 50, kWhite);

  Node& coins = place(bar, "Coins", {150.f, 75.f}, {230.f, 84.f});
  shape(coins, Color{0, 0, 0, 60}, 0.5f).raycastEnabled = true;
  Node& coin = place(coins, "Coin", {38.f, 42.f}, {70.f, 70.f});
  auto& coin_face = coin.addComponent<engine::Image>("art/coin.svg");
  coin_face.preserveAspect = true;
  // The picture covers part of the pill, so it must not catch presses meant for the shop button on
  // the pill's node.
  coin_face.raycastEnabled = false;
  Node& amount = place(coins, "Amount", {135.f, 40.f}, {140.f, 84.f});
  // The balance opens the shop.
  coins.addComponent<engine::Button>().setLabel("shop");
  coins.addComponent<ButtonOpenDialog>(DialogType::Shop, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  auto& counter = coins.addComponent<CoinCounter>();
  counter.label = &label(amount, "", "", 44, kWhite);
}

}  // namespace

void BuildPuzzleScene(engine::Scene& scene) {
  Node& canvas = scene.root().addChild("Canvas");
  canvas.rect.stretch();
  const PuzzlePalette& palette = puzzlePalette(DisplaySettings::HighContrast());
  auto& backdrop = canvas.addComponent<Backdrop>(palette.backdropTop, palette.backdropBottom);
  auto& utils = canvas.addComponent<MonoUtils>();
  auto& controller = canvas.addComponent<MainController>();

  // A few soft blobs of light behind everything.
  for (const auto& [pos, size, alpha] :
       {std::tuple{Vec2{60.f, 1080.f}, 260.f, 12}, std::tuple{Vec2{1030.f, 1000.f}, 200.f, 10},
        std::tuple{Vec2{120.f, 1820.f}, 300.f, 10}, std::tuple{Vec2{980.f, 1760.f}, 340.f, 12}}) {
    backdrop.addLayer({pos.x - size / 2.f, pos.y - size / 2.f, size, size},
                      Color{255, 255, 255, static_cast<unsigned char>(alpha)}, 0.5f);
  }
  // A faint panel behind the board, a little larger: one-column boards reach
  // a tenth of a cell above their rectangle.
  backdrop.addLayer({kBoardX - 15.f, kBoardY - 22.f, kBoardW + 30.f, kBoardH + 44.f},
                    Color{255, 255, 255, 16}, 0.06f);

  buildTopBar(canvas, controller);

  Node& board = canvas.addChild("Board");
  board.rect.anchorMin = board.rect.anchorMax = {0.f, 0.f};
  board.rect.pivot = {0.f, 0.f};
  board.rect.anchoredPosition = {kBoardX, kBoardY};
  board.rect.sizeDelta = {kBoardW, kBoardH};
  auto& region = board.addComponent<WordRegion>();

  // The word preview.
  Node& preview_node = place(canvas, "Preview", kPreviewCentre, {900.f, 120.f});
  auto& preview = preview_node.addComponent<TextPreview>();
  Node& content = place(preview_node, "Content", {450.f, 60.f}, {900.f, 120.f});
  preview.group = &content.addComponent<engine::CanvasGroup>();
  Node& background = place(content, "Background", {450.f, 60.f}, {200.f, 112.f});
  preview.background = &shape(background, preview.defaultColor, 0.5f);
  preview.background->lipDepth = 6.f;
  preview.background->lipColor = {20, 10, 50, 80};
  Node& preview_text = place(content, "Text", {450.f, 54.f}, {900.f, 120.f});
  preview.text = &label(preview_text, "", "", 72, preview.textDefaultColor);
  preview.content = &content;
  // A press held on the refused word reports it, as the button beside it does.
  preview.background->raycastEnabled = true;
  auto& offer = preview_node.addComponent<WordReportOffer>();

  // The wheel: its disc, the shuffle flash, the line, then the tiles on top.
  Node& wheel = place(canvas, "Wheel", kWheelCentre, {kWheelDisc, kWheelDisc});
  auto& disc = shape(wheel, palette.wheelDisc, 0.5f, palette.wheelDiscBottom);
  disc.lipDepth = 12.f;
  disc.lipColor = {30, 14, 70, 90};
  Node& vortex = place(wheel, "Vortex", {kWheelDisc / 2.f, kWheelDisc / 2.f},
                       {kWheelDisc - 40.f, kWheelDisc - 40.f});
  auto& vortex_ring = shape(vortex, Color{255, 170, 60, 220}, 0.5f);
  vortex_ring.ringWidth = 16.f;
  vortex.setActive(false);
  Node& line_node = wheel.addChild("MyLineRenderer");
  line_node.rect.stretch();
  auto& line = line_node.addComponent<LineDrawer>();
  line.lineRenderer = &line_node.addComponent<engine::LineRenderer>(line.lineWidth);
  Node& centre = wheel.addChild("CenterPoint");
  centre.rect.sizeDelta = {0.f, 0.f};
  centre.rect.localScale = {kWheelScale, kWheelScale};
  auto& pan = wheel.addComponent<Pan>();
  pan.centerPoint = &centre;
  pan.textPreview = &preview;
  pan.lineDrawer = &line;
  pan.vortexFx = &vortex_ring;

  line.pan = &pan;
  line.textPreview = &preview;
  line.wordRegion = &region;
  region.textPreview = &preview;
  controller.pan = &pan;
  controller.wordRegion = &region;

  auto& shuffle = roundButton(canvas, "Shuffle", {HandSides::kLeftX, 1196.f}, 128.f, "shuffle");
  buildShuffleIcon(shuffle.node());
  shuffle.addListener([&pan] { pan.Shuffle(); });
  auto& hint = roundButton(canvas, "Hint", {HandSides::kRightX, 1196.f}, 128.f, "hint");
  buildHintIcon(hint.node());
  hint.addListener([&region] { region.HintClick(); });
  auto& sides = canvas.addComponent<HandSides>();
  sides.hint = &hint.node();
  sides.shuffle = &shuffle.node();

  // Beside the preview, on the side of the board's empty margin: the report
  // button, and the thanks that takes the preview's place.
  Node& report =
      place(canvas, "ReportWord", {kPreviewCentre.x - 372.f, kPreviewCentre.y}, {170.f, 72.f});
  auto& report_face = shape(report, Color{255, 255, 255, 230}, 0.5f);
  report_face.lipDepth = 5.f;
  report_face.lipColor = {20, 10, 50, 80};
  report_face.raycastEnabled = true;
  auto& report_button = report.addComponent<engine::Button>();
  report_button.setLabel("report_word");
  Node& report_text = place(report, "Text", {85.f, 34.f}, {170.f, 72.f});
  setPersianText(label(report_text, "", "", 30, Color{150, 40, 40, 255}), "این هم واژه است!");
  report_button.addListener([&offer] { offer.Report(); });
  offer.button = &report;
  Node& note = place(canvas, "ReportWordNote", kPreviewCentre, {640.f, 88.f});
  shape(note, Color{255, 255, 255, 235}, 0.5f);
  Node& note_text = place(note, "Text", {320.f, 40.f}, {640.f, 88.f});
  offer.noteText = &label(note_text, "", "", 36, Color{40, 110, 60, 255});
  offer.note = &note;

  // Flying letters pass over everything.
  Node& fly = canvas.addChild("TextFly");
  fly.rect.stretch();
  utils.textFlyTransform = &fly;
}

void RegisterPuzzleDriverCommands() {
  static engine::Inspector::Token token = engine::Inspector::shared().addCommand(
      "open_level", [](const nlohmann::json& request) -> nlohmann::json {
        const int count = Utils::GetNumLevels(0, 0);
        const auto level = engine::commandInt(request, "level", 1, count);
        if (!level) {
          return {{"ok", false},
                  {"error", "open_level needs \"level\" from 1 to " + std::to_string(count)}};
        }
        engine::App* app = engine::App::instance();
        if (!app || !app->scenes().hasScene(2)) {
          return {{"ok", false}, {"error", "there is no puzzle scene"}};
        }
        GameState::currentWorld = 0;
        GameState::currentSubWorld = 0;
        GameState::currentLevel = static_cast<int>(*level) - 1;
        app->scenes().loadScene(2);
        // One frame loads the scene, the next starts it.
        for (int i = 0; i < 2; ++i) {
          app->tick(1.0 / 60.0);
        }
        return {{"ok", true}, {"level", *level}};
      });
}

}  // namespace quillo
