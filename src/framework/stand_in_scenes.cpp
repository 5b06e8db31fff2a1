/*
 * Builds four simple scenes from shared pieces: a frame with backdrop, title, note, scene
 * controller and dialog manager, plus the buttons that lead from one scene to another. A button is
 * created without a tap handler of its own and gets its behaviour from a component on its node,
 * whose public fields are filled in afterwards. Two back-key components poll in lateUpdate and
 * turn a press into a dialog; both check for an open dialog and for the dialog controller before
 * they ask for the key.
 */
#include "framework/stand_in_scenes.hpp"

#include <string>

#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "framework/back_key.hpp"
#include "framework/base_controller.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/main_singleton.hpp"
#include "framework/my_button.hpp"
#include "framework/persistent_services.hpp"
#include "framework/scene_buttons.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_look.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"

namespace quillo {

// The order of the conditions matters: BackKey::take() comes last, so it is not even called while
// a dialog is showing or there is no dialog controller to answer the press.
void MapBackKey::lateUpdate() {
  if (DialogController::AnyDialogShowing() || !DialogController::instance || !BackKey::take()) {
    return;
  }
  // One answer carries a callback, the faded jump to the intro; the other is nullptr, so nothing
  // extra runs for it.
  DialogController::instance->ShowYesNoDialog(
      "صفحه‌ی آغاز", "به صفحه‌ی آغاز بازی برمی‌گردید؟",
      [] { CUtils::LoadScene(kIntroScene, true); }, nullptr,
      DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

// Same guard order as MapBackKey: the key is asked for only once the pause dialog can really be
// shown.
void PauseOnBackKey::lateUpdate() {
  if (DialogController::AnyDialogShowing() || !DialogController::instance || !BackKey::take()) {
    return;
  }
  DialogController::instance->ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
}

namespace {

using look::ButtonStyle;

// Plain pointers to nodes that the scene tree owns. frame() sets both before it returns, so the
// builders use them without a null check.
struct StandIn {
  engine::Node* canvas = nullptr;
  engine::Node* controllers = nullptr;
};

// The parts every stand-in shares: backdrop, title, a note, the scene
// controller and the dialog manager.
StandIn frame(engine::Scene& scene, const char* scene_name, Music::Type music,
              std::string_view title, std::string_view note, const char* backdrop = "bg_puzzle") {
  StandIn s;
  auto& canvas = scene.root().addChild("Canvas");
  canvas.rect.stretch();
  addBackdrop(canvas, backdrop);
  look::addText(canvas, "Title", title, {0.f, 380.f}, {960.f, 160.f}, 110, look::kWhite, true);
  look::addText(canvas, "Note", note, {0.f, 620.f}, {860.f, 260.f}, 48,
                engine::Color{226, 214, 255, 255}, false, true);
  auto& controllers = scene.root().addChild("Controllers");
  auto& base = controllers.addComponent<BaseController>();
  base.sceneName = scene_name;
  base.music = music;
  base.donotDestroyOnLoad = makePersistentServices;
  controllers.addComponent<DialogController>();
  s.canvas = &canvas;
  s.controllers = &controllers;
  return s;
}

// The handler passed to addIconButton is null; the tap is answered by the ButtonOpenDialog
// component added to the same node.
void settingsButton(engine::Node& canvas) {
  auto& b = look::addIconButton(canvas, "Settings", "icon_settings", "تنظیمات", {440.f, 130.f},
                                150.f, nullptr);
  b.node().addComponent<ButtonOpenDialog>(DialogType::Settings,
                                          DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

// Returns the behaviour component B instead of the button, so that the caller can set its
// destination right away. B must be constructible without arguments.
template <class B>
B& sceneButton(engine::Node& canvas, const char* name, std::string_view label, float y,
               ButtonStyle style) {
  auto& b = look::addButton(canvas, name, label, {0.f, y}, {510.f, 170.f}, style, nullptr);
  return b.node().addComponent<B>();
}

}  // namespace

void buildLevelMapStandIn(engine::Scene& scene) {
  StandIn s =
      frame(scene, kLevelMapSceneName, Music::Type::Menu, "نقشه‌ی مرحله‌ها",
            "نقشه‌ی مرحله‌ها و داستان به‌زودی این‌جا باز "
            "می‌شود.");
  settingsButton(*s.canvas);
  auto& play =
      sceneButton<ButtonPlay>(*s.canvas, "PlayLevel", "شروع مرحله", 1250.f, ButtonStyle::Primary);
  // The component gets a scene number to go to, and the fader is switched off for this jump into
  // the puzzle.
  play.gotoIndex = kMainScene;
  play.useScreenFader = false;
  auto& home = sceneButton<ButtonGotoScene>(*s.canvas, "Intro", "صفحه‌ی آغاز", 1450.f,
                                            ButtonStyle::Secondary);
  home.sceneIndex = kIntroScene;
  s.controllers->addComponent<MapBackKey>();

  // The map's persistent parts live on past this scene and show only on the map.
  auto& keeper = scene.root().addChild("MainSingleton");
  keeper.rect.stretch();
  auto& parts = keeper.addChild("MapParts");
  parts.rect.stretch();
  keeper.addComponent<MainSingleton>().root = &parts;
}

void buildMainStandIn(engine::Scene& scene) {
  StandIn s =
      frame(scene, kMainSceneName, Music::Type::Main_0, "مرحله",
            "جدول و چرخ حروف به‌زودی این‌جا ساخته می‌شود.");
  auto& pause =
      look::addIconButton(*s.canvas, "Pause", "icon_play", "توقف", {440.f, 130.f}, 150.f, nullptr);
  pause.node().addComponent<ButtonPause>();
  s.controllers->addComponent<PauseOnBackKey>();
}

void buildLexoraStandIn(engine::Scene& scene) {
  StandIn s =
      frame(scene, kLexoraSceneName, Music::Type::WordStack, "برج واژه‌ها",
            "برج واژه‌ها، مأموریت روزانه و لیگ به‌زودی "
            "این‌جا "
            "باز "
            "می‌شوند.",
            "bg_wordstack");
  auto& exam =
      sceneButton<ButtonGotoScene>(*s.canvas, "Exam", "آزمون روزانه", 1250.f, ButtonStyle::Primary);
  exam.sceneIndex = kExamScene;
  auto& back = sceneButton<ButtonGotoScene>(*s.canvas, "Intro", "صفحه‌ی آغاز", 1450.f,
                                            ButtonStyle::Secondary);
  back.sceneIndex = kIntroScene;
  // No back-key component is added to this scene, unlike the map and the puzzle; key handling is
  // asked of this button instead.
  back.useKeyCode = true;
}

void buildExamStandIn(engine::Scene& scene) {
  StandIn s = frame(
      scene, kExamSceneName, Music::Type::None, "آزمون روزانه",
      "پرسش‌های آزمون روزانه به‌زودی این‌جا می‌آیند.");
  auto& back =
      sceneButton<ButtonGotoScene>(*s.canvas, "Back", "بازگشت", 1450.f, ButtonStyle::Secondary);
  back.sceneIndex = kLexoraScene;
  back.useKeyCode = true;
}

}  // namespace quillo
