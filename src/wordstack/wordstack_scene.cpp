#include "wordstack/wordstack_scene.hpp"

#include <filesystem>
#include <memory>
#include <string_view>

#include "ads/rewarded_videos.hpp"
#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/back_key.hpp"
#include "framework/contrast_follower.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_look.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "text/digits.hpp"
#include "wordstack/coin_balance.hpp"
#include "wordstack/content.hpp"
#include "wordstack/extra_words.hpp"
#include "wordstack/game_controller.hpp"
#include "wordstack/game_manager.hpp"
#include "wordstack/grid_handler.hpp"
#include "wordstack/home_screen.hpp"
#include "wordstack/level_complete_panel.hpp"
#include "wordstack/word_list.hpp"
#include "wordstack/wordstack_driver.hpp"
#include "wordstack/wordstack_palette.hpp"

namespace quillo::wordstack {
namespace {

using engine::Node;
using look::ButtonStyle;
using Paint = PalettePaint<WordStackPalette>;
using P = WordStackPalette;

// The back key: from a level to the home, from the home to the intro.
class WordStackBackKey : public engine::Component {
 public:
  // Both pointers are set at the end of the scene build. Each is tested before use, so with
  // neither set the key goes straight to the intro.
  GameController_* controller = nullptr;
  HomeScreen* home = nullptr;
  void lateUpdate() override {
    // The dialog test comes first, and the short circuit leaves the key press untaken while a
    // dialog is showing.
    if (DialogController::AnyDialogShowing() || !BackKey::take()) {
      return;
    }
    // The innermost place is left first: a level, then an open pack, then the mode itself. Pack
    // indexes start at 0, so a negative index means that no pack is open.
    if (controller && controller->OnGameScreen()) {
      controller->ShowHome();
    } else if (home && home->OpenPackIndex() >= 0) {
      home->ClosePack();
    } else {
      CUtils::LoadScene(kIntroScene, true);
    }
  }
};

// Makes a coloured box that lets taps through. The colour is passed as a member pointer, so the
// current palette gives the first colour and the painter can look up the same field in the other
// palette later.
Node& panelBox(Paint& paint, Node& parent, const std::string& name, engine::Vec2 centre,
               engine::Vec2 size, Paint::Field color) {
  Node& n = look::place(parent, name, centre, size);
  auto& img = paint.image(n.addComponent<engine::Image>(shownWordStackPalette().*color), color);
  img.raycastEnabled = false;
  return n;
}

// Colours the text from the current palette and registers the same field with the painter. A text
// made with look::addText alone, or one given a fixed colour, would not follow a change of
// contrast.
engine::Text& paintedText(Paint& paint, Node& parent, std::string name, std::string_view logical,
                          engine::Vec2 centre, engine::Vec2 size, int font, Paint::Field color,
                          bool bold) {
  return paint.text(look::addText(parent, std::move(name), logical, centre, size, font,
                                  shownWordStackPalette().*color, bold),
                    color);
}

void buildTopBar(Paint& paint, Node& canvas, GameController_& controller, HomeScreen& home) {
  Node& bar = look::place(canvas, "TopBar", {0.f, 110.f}, {1080.f, 170.f});
  look::addIconButton(bar, "Back", "icon_back", "بازگشت", {440.f, 85.f}, 120.f,
                      [&controller, &home] {
                        if (controller.OnGameScreen()) {
                          controller.ShowHome();
                        } else if (home.OpenPackIndex() >= 0) {
                          home.ClosePack();
                        } else {
                          CUtils::LoadScene(kIntroScene, true);
                        }
                      });
  look::addShadowedText(bar, "Title", "برج واژه‌ها", {60.f, 85.f}, {520.f, 110.f}, 64,
                        look::kWhite, true);
  Node& coins = panelBox(paint, bar, "Coins", {-380.f, 85.f}, {250.f, 96.f}, &P::coinsBox);
  look::addPicture(coins, "Coin", look::artPath("coin"), {-80.f, 48.f}, {72.f, 72.f});
  auto& amount =
      paintedText(paint, coins, "Amount", "", {30.f, 48.f}, {150.f, 90.f}, 46, &P::heading, true);
  coins.addComponent<WordStackCoinBalance>().label = &amount;
}

// Builds the home and hooks its refresh to the controller and the manager. The two callbacks set
// here replace whatever they held before.
Node& buildHome(Paint& paint, Node& canvas, GameManager_& manager, GameController_& controller) {
  Node& home = look::place(canvas, "Home", {0.f, 960.f}, {1080.f, 1920.f});
  // The daily-mission gate fills this slot.
  look::place(home, "DailyMissionGate", {0.f, 320.f}, {960.f, 210.f});
  auto& screen = home.addComponent<HomeScreen>();
  screen.manager = &manager;
  screen.controller = &controller;
  Node& packs = look::place(home, "Packs", {0.f, 1020.f}, {960.f, 1160.f});
  screen.packList = &packs;
  // The level grid has the same place and size as the pack list, so only one of them should be
  // active at a time. The packs are shown first.
  Node& levels = look::place(home, "Levels", {0.f, 1020.f}, {960.f, 1160.f});
  // The title is a child of the level grid and is hidden together with it.
  screen.levelGridTitle =
      &paintedText(paint, levels, "Title", "", {0.f, 30.f}, {900.f, 80.f}, 52, &P::heading, true);
  levels.setActive(false);
  screen.levelGrid = &levels;
  // A false result from StartNextLevel means that no level was opened, and the player gets a toast
  // instead. The toast label is made later, in buildGame, which is in time because this runs only
  // on a tap.
  auto& cont = look::addButton(
      home, "Continue", "ادامه", {0.f, 1730.f}, {600.f, 160.f}, ButtonStyle::Primary,
      [&manager, &controller] {
        if (!manager.StartNextLevel()) {
          controller.Toast("همه‌ی مرحله‌ها را تمام کرده‌اید!");
        }
      });
  // The home screen gets the button's own text, so the caption can be changed after the build.
  screen.continueLabel = cont.node().getComponentInChildren<engine::Text>();
  controller.onHome = [&screen] { screen.Refresh(); };
  manager.onProgressChanged = [&screen] { screen.Refresh(); };
  return home;
}

// Builds one hint button with its price below it. The price node is named after the button, so
// "Shuffle" gives "ShufflePrice".
void hintButton(Paint& paint, Node& parent, const char* name, const char* icon, const char* label,
                float x, const char* hintId, GameManager_& manager) {
  // The id is copied into a string owned by the callback, which outlives this call.
  look::addIconButton(parent, name, icon, label, {x, 60.f}, 130.f,
                      [&manager, id = std::string(hintId)] { manager.UseHint(id); });
  Node& pill = panelBox(paint, parent, std::string(name) + "Price", {x, 150.f}, {130.f, 50.f},
                        &P::pricePill);
  look::addPicture(pill, "Coin", look::artPath("coin"), {-38.f, 25.f}, {36.f, 36.f});
  // The price is written once, at build time. It would not follow a HintPrice that changed while
  // the scene is open.
  paintedText(paint, pill, "Text", text::displayNumber(GameManager_::HintPrice(hintId)),
              {16.f, 24.f}, {90.f, 46.f}, 30, &P::priceText, true);
}

// Builds the panel hidden and returns its component, which sits on the full-screen root and not on
// the visible box. Hiding the root therefore removes the shade as well.
LevelCompletePanel& buildCompletePanel(Paint& paint, Node& screen, GameController_& controller) {
  Node& root = look::place(screen, "LevelComplete", {0.f, 960.f}, {1080.f, 1920.f});
  // The shade takes the taps meant for the board below.
  auto& shade = root.addComponent<engine::Image>(look::kShade);
  shade.raycastEnabled = true;
  Node& panel = look::place(root, "Panel", {0.f, 960.f}, {900.f, 940.f});
  paint
      .image(panel.addComponent<engine::Image>(look::artPath("panel"),
                                               shownWordStackPalette().panelTint),
             &P::panelTint)
      .raycastEnabled = true;
  auto& p = root.addComponent<LevelCompletePanel>();
  p.caption = &paintedText(paint, panel, "Caption", "", {0.f, 130.f}, {820.f, 110.f}, 58,
                           &P::panelText, true);
  Node& cheer = look::place(panel, "Cheer", {0.f, 270.f}, {300.f, 120.f});
  look::addPicture(cheer, "Star1", look::artPath("star"), {-110.f, 60.f}, {90.f, 90.f});
  look::addPicture(cheer, "Star2", look::artPath("star"), {0.f, 45.f}, {110.f, 110.f});
  look::addPicture(cheer, "Star3", look::artPath("star"), {110.f, 60.f}, {90.f, 90.f});
  p.cheer = &cheer;
  Node& progress = look::place(panel, "Progress", {0.f, 420.f}, {820.f, 160.f});
  p.progressLabel = &paintedText(paint, progress, "Text", "", {0.f, 40.f}, {800.f, 70.f}, 40,
                                 &P::panelText, true);
  Node& track = panelBox(paint, progress, "Bar", {0.f, 115.f}, {640.f, 36.f}, &P::barTrack);
  Node& fill = track.addChild("Fill");
  // Both anchors and the pivot sit at the track's {0, 0} corner, so a change of width moves only
  // the far end. The bar starts with width 0.
  fill.rect.anchorMin = fill.rect.anchorMax = {0.f, 0.f};
  fill.rect.pivot = {0.f, 0.f};
  fill.rect.sizeDelta = {0.f, 36.f};
  paint.image(fill.addComponent<engine::Image>(shownWordStackPalette().barFill), &P::barFill)
      .raycastEnabled = false;
  p.barFill = &fill;
  // Must equal the width of the track above: at 640 a half-full bar is 320 wide.
  p.barWidth = 640.f;
  p.progressRow = &progress;
  Node& prize = look::place(panel, "Prize", {0.f, 545.f}, {820.f, 90.f});
  look::addPicture(prize, "Coin", look::artPath("coin"), {300.f, 45.f}, {70.f, 70.f});
  p.prizeLabel =
      &paintedText(paint, prize, "Text", "", {-30.f, 45.f}, {620.f, 80.f}, 40, &P::prizeText, true);
  p.prizeRow = &prize;
  auto& next =
      look::addButton(panel, "Next", "مرحله‌ی بعد", {0.f, 670.f}, {540.f, 150.f},
                      ButtonStyle::Primary, [&controller] { controller.NextLevel(); });
  p.nextLabel = next.node().getComponentInChildren<engine::Text>();
  look::addButton(panel, "Home", "فهرست مرحله‌ها", {0.f, 810.f}, {420.f, 110.f},
                  ButtonStyle::Secondary, [&controller] { controller.ShowHome(); });
  root.setActive(false);
  return p;
}

Node& buildGame(Paint& paint, Node& canvas, GameManager_& manager, GameController_& controller) {
  Node& game = look::place(canvas, "Game", {0.f, 960.f}, {1080.f, 1920.f});
  controller.levelLabel =
      &paintedText(paint, game, "Level", "", {0.f, 235.f}, {700.f, 80.f}, 50, &P::heading, true);
  controller.hintLabel =
      &paintedText(paint, game, "Hint", "", {0.f, 310.f}, {960.f, 70.f}, 38, &P::hintLine, false);
  Node& area = look::place(game, "Board", {0.f, 815.f}, {1000.f, 900.f});
  auto& grid = area.addComponent<GridHandler>();
  grid.area = &area;
  controller.grid = &grid;
  Node& making = panelBox(paint, game, "MakingBoard", {0.f, 815.f}, {640.f, 140.f}, &P::makingBox);
  paintedText(paint, making, "Text", "در حال ساختن جدول…", {40.f, 70.f}, {520.f, 100.f}, 44,
              &P::heading, true);
  Node& spin = look::place(making, "Spinner", {-250.f, 70.f}, {80.f, 80.f});
  spin.addComponent<engine::Image>(look::artPath("icon_shuffle"), look::kWhite).raycastEnabled =
      false;
  spin.addComponent<Spinner>();
  making.setActive(false);
  controller.makingBoard = &making;
  controller.selectedWordLabel = &paintedText(paint, game, "Selected", "", {0.f, 1345.f},
                                              {900.f, 70.f}, 50, &P::heading, true);
  Node& words = look::place(game, "Words", {0.f, 1500.f}, {1000.f, 260.f});
  controller.wordList = &words.addComponent<WordList>();
  grid.flyTarget = [list = controller.wordList](const std::string& w) {
    return list->WordCenter(w);
  };
  Node& hints = look::place(game, "Hints", {0.f, 1740.f}, {1000.f, 200.f});
  hintButton(paint, hints, "Shuffle", "icon_shuffle", "جابه‌جایی", 330.f,
             HintInfo::kShuffle, manager);
  if (Node* price = hints.find("ShufflePrice/Text")) {
    controller.shufflePriceLabel = price->getComponent<engine::Text>();
  }
  hintButton(paint, hints, "LetterHint", "icon_letter_hint", "نمایش حرف", 0.f, HintInfo::kLetter,
             manager);
  hintButton(paint, hints, "TileHint", "icon_tile_hint", "نشان کاشی", -330.f, HintInfo::kTile,
             manager);
  controller.extraCountLabel = &paintedText(paint, game, "ExtraWords", "", {0.f, 1290.f},
                                            {600.f, 56.f}, 32, &P::extraCount, false);
  Node& toast = panelBox(paint, game, "Toast", {0.f, 1180.f}, {980.f, 100.f}, &P::toastBox);
  controller.toastLabel =
      &paintedText(paint, toast, "Text", "", {0.f, 50.f}, {940.f, 90.f}, 36, &P::heading, true);
  controller.completePanel = &buildCompletePanel(paint, game, controller);
  game.setActive(false);
  return game;
}

}  // namespace

void BuildWordStackScene(engine::Scene& scene) {
  Node& canvas = scene.root().addChild("Canvas");
  canvas.rect.stretch();
  addBackdrop(canvas, "bg_wordstack");

  // The logic components live on their own node beside the canvas, so hiding a screen does not
  // switch them off.
  Node& controllers = scene.root().addChild("WordStack");
  auto& manager = controllers.addComponent<GameManager_>();
  const std::filesystem::path assets = engine::App::get().resources().assetDir();
  manager.packInfos = loadPacks(assets);
  manager.ExtraWords = loadExtraWords(extraWordsAsset(assets));
  for (const char* id : {HintInfo::kShuffle, HintInfo::kLetter, HintInfo::kTile}) {
    // What is checked is what is charged.
    manager.hintInfos.push_back({id, 0, GameManager_::HintPrice(id)});
  }
  auto& controller = controllers.addComponent<GameController_>();
  controller.manager = &manager;
  // The manager and the controller point at each other. Both links are set before any screen is
  // built.
  manager.gameController = &controller;

  // Shared ownership keeps the painter alive after this function returns, because the contrast
  // follower's callback holds a copy. The screens fill it while they are being built.
  auto paint = std::make_shared<Paint>(&wordStackPalette);
  Node& home = buildHome(*paint, canvas, manager, controller);
  Node& game = buildGame(*paint, canvas, manager, controller);
  controller.homeScreen = &home;
  controller.gameScreen = &game;
  // Comes after the home, since it needs the HomeScreen component that buildHome adds.
  buildTopBar(*paint, canvas, controller, *home.getComponent<HomeScreen>());
  canvas.addComponent<ContrastFollower>([paint](bool high) { paint->apply(high); });
  // The toast is drawn over the home too.
  if (Node* toast = game.child("Toast")) {
    // Until now the toast was hidden only by its inactive parent. Under the canvas it would show
    // as an empty box, so it is switched off itself.
    toast->setParent(canvas);
    toast->setActive(false);
    controller.toastLabel = toast->getComponentInChildren<engine::Text>(true);
  }
  // One reason is enough to block the board. The panel pointer is tested before Showing() is
  // called on it.
  controller.grid->inputBlocked = [&controller] {
    return !controller.OnGameScreen() ||
           (controller.completePanel && controller.completePanel->Showing()) ||
           DialogController::AnyDialogShowing() || ads::RewardedVideos::IsShowing();
  };
  auto& back = controllers.addComponent<WordStackBackKey>();
  back.controller = &controller;
  back.home = home.getComponent<HomeScreen>();
  controllers.addComponent<WordStackStatePublisher>();
}

}  // namespace quillo::wordstack
