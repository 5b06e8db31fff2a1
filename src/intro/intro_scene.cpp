#include "intro/intro_scene.hpp"

#include <memory>

#include <spdlog/spdlog.h>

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
#include "framework/music.hpp"
#include "framework/my_button.hpp"
#include "framework/persistent_services.hpp"
#include "framework/promote_controller.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_look.hpp"
#include "framework/scene_status_component.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "intro/intro_palette.hpp"

namespace quillo {

// ---- Behaviour ----

void LevelLoader::start() {
  if (playButton) {
    playButton->setActive(true);
  }
  // The wide invite button was built without a tap handler and is hidden here; the share icon in
  // the corner opens the invitation dialog.
  if (inviteFriendsButton) {
    inviteFriendsButton->setActive(false);
  }
  if (loadingIndicator) {
    loadingIndicator->setActive(false);
  }
}

// Common exit for both main buttons. The node pointers default to null and are filled by the scene
// builder, so each is checked before use.
void LevelLoader::leave(int scene_index) {
  if (effects) {
    effects->setActive(false);
  }
  // Both ways out go quiet at once, so a second tap cannot load twice.
  for (engine::Node* b : {playButton, wordStackButton}) {
    if (auto* button = b ? b->getComponent<engine::Button>() : nullptr) {
      button->setInteractable(false);
    }
  }
  if (loadingIndicator) {
    loadingIndicator->setActive(true);
  }
  Sound::Effect(Sound::Others::Button);
  CUtils::LoadScene(scene_index, true);
}

void LevelLoader::ActivateScene() {
  leave(kLevelMapScene);
}

void LevelLoader::WordStack() {
  // The track is requested here, before the fade begins, and does not wait for the next scene's
  // controller.
  if (Music::instance) {
    Music::instance->Play(Music::Type::WordStack);
  }
  leave(kLexoraScene);
}

void FirstSceneController::awake() {
  engine::App::get().setTargetFrameRate(kTargetFrameRate);
}

// BackKey::take() is reached only when no dialog is showing. The quit prompt needs both a
// promotion entry and a dialog controller; if either is absent the press quits the application
// directly.
void FirstSceneController::lateUpdate() {
  if (DialogController::AnyDialogShowing() || !BackKey::take()) {
    return;
  }
  if (PromoteController::HasEntry("QuitDialog") && DialogController::instance) {
    DialogController::instance->ShowDialog(DialogType::PromoteQuit, DialogShow::REPLACE_CURRENT);
    return;
  }
  CUtils::QuitApplication();
}

// PLAY goes straight to the puzzle without the fader, while the intro's main button fades to the
// map.
void HomeController::OnClick(int index) {
  Sound::Click();
  if (index == PLAY) {
    CUtils::LoadScene(kMainScene, false);
  }
}

void IntroController::GoToMapLevel() {
  CUtils::LoadScene(kLevelMapScene, true);
}

// ---- Scene ----
namespace {

using look::ButtonStyle;

// Letter tiles drifting around the title.
void addEffects(engine::Node& canvas, engine::Node*& effects_out,
                PalettePaint<IntroPalette>& paint) {
  const IntroPalette& palette = introPalette(DisplaySettings::HighContrast());
  auto& effects = canvas.addChild("Effects");
  effects.rect.stretch();
  struct Tile {
    const char* letter;
    engine::Vec2 pos;
    float size;
    float period;
  };
  const Tile tiles[] = {
      {"ک", {-390.f, 560.f}, 130.f, 3.1f},  {"ل", {420.f, 700.f}, 120.f, 3.7f},
      {"م", {-430.f, 920.f}, 110.f, 4.2f},  {"ه", {-250.f, 1080.f}, 96.f, 3.4f},
      {"ب", {-400.f, 1470.f}, 100.f, 3.9f}, {"ر", {410.f, 1450.f}, 105.f, 4.5f},
  };

  std::string tile_art = look::artPath("stack_tile");
  engine::App* app = engine::App::instance();
  bool have_art = app && app->resources().exists(tile_art);
  float phase = 0.f;
  for (const Tile& t : tiles) {
    auto& n = look::place(effects, std::string("Tile_") + t.letter, t.pos, {t.size, t.size});
    if (have_art) {
      n.addComponent<engine::Image>(tile_art).raycastEnabled = false;
    } else {
      paint.image(n.addComponent<engine::Image>(palette.tileFace), &IntroPalette::tileFace)
          .raycastEnabled = false;
    }
    n.rect.rotation = phase * 9.f - 12.f;
    paint.text(look::addText(n, "Letter", t.letter, {0.f, t.size / 2.f - 6.f}, {t.size, t.size},
                             static_cast<int>(t.size * 0.55f), palette.tileLetter, true),
               &IntroPalette::tileLetter);
    n.addComponent<Bobbing>(18.f, t.period, phase);
    phase += 1.1f;
  }
  effects_out = &effects;
}

}  // namespace

void buildIntroScene(engine::Scene& scene) {
  auto& canvas = scene.root().addChild("Canvas");
  canvas.rect.stretch();
  addBackdrop(canvas, "bg_intro");

  auto& loader_node = scene.root().addChild("Controllers");
  auto& home = loader_node.addComponent<HomeController>();
  home.sceneName = kIntroSceneName;
  home.music = Music::Type::Menu;
  home.donotDestroyOnLoad = makePersistentServices;
  loader_node.addComponent<SceneStatusComponent>();
  loader_node.addComponent<FirstSceneController>();
  loader_node.addComponent<IntroController>();
  loader_node.addComponent<DialogController>();
  auto& loader = loader_node.addComponent<LevelLoader>();

  auto paint_owner = std::make_shared<PalettePaint<IntroPalette>>(&introPalette);
  PalettePaint<IntroPalette>& paint = *paint_owner;
  const IntroPalette& palette = introPalette(DisplaySettings::HighContrast());
  addEffects(canvas, loader.effects, paint);

  // The sky above the moon holds the name; the book and quill of the picture
  // stay clear; the buttons stand on the dark hills below.
  paint.text(look::addShadowedText(canvas, "Title", "کوئیلو", {0.f, 190.f}, {760.f, 220.f}, 170,
                                   palette.title, true),
             &IntroPalette::title);
  // Centred under the name, in a box that stays clear of the sun whatever the
  // text size, so it reads on the sky.
  paint.text(look::addShadowedText(canvas, "Subtitle", "بازی واژه‌های فارسی",
                                   {0.f, 306.f}, {560.f, 80.f}, 46, palette.subtitle, false),
             &IntroPalette::subtitle);

  LevelLoader* l = &loader;
  auto& play = look::addButton(canvas, "Play", "شروع بازی", {0.f, 1560.f}, {600.f, 200.f},
                               ButtonStyle::Primary, [l] { l->ActivateScene(); });
  loader.playButton = &play.node();
  auto& stack = look::addButton(canvas, "WordStack", "برج واژه‌ها", {0.f, 1760.f},
                                {450.f, 150.f}, ButtonStyle::Secondary, [l] { l->WordStack(); });
  loader.wordStackButton = &stack.node();
  auto& invite = look::addButton(canvas, "InviteFriends", "دعوت از دوستان", {0.f, 1400.f},
                                 {390.f, 130.f}, ButtonStyle::Accent, nullptr);
  loader.inviteFriendsButton = &invite.node();

  auto& settings = look::addIconButton(canvas, "Settings", "icon_settings", "تنظیمات",
                                       {-440.f, 110.f}, 140.f, nullptr);
  settings.node().addComponent<ButtonOpenDialog>(DialogType::Settings,
                                                 DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);

  // The invitation: the player's code and a picture of this screen to share.
  auto& share = look::addIconButton(canvas, "Invite", "icon_share", "دعوت از دوستان",
                                    {440.f, 110.f}, 140.f, nullptr);
  share.node().addComponent<ButtonOpenDialog>(DialogType::InviteFriends,
                                              DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);

  auto& loading = look::place(canvas, "Loading", {0.f, 1390.f}, {600.f, 150.f});
  auto& spin = look::place(loading, "Spinner", {-150.f, 75.f}, {90.f, 90.f});
  std::string spin_art = look::artPath("coin");
  engine::App* app = engine::App::instance();
  if (app && app->resources().exists(spin_art)) {
    spin.addComponent<engine::Image>(spin_art).raycastEnabled = false;
  } else {
    spin.addComponent<engine::Image>(look::kGold).raycastEnabled = false;
  }
  spin.addComponent<Spinner>();
  auto& wait = paint.text(look::addShadowedText(loading, "Label", "در حال بارگذاری…", {50.f, 75.f},
                                                {420.f, 80.f}, 46, palette.loading, false),
                          &IntroPalette::loading);
  wait.hAlign = engine::Text::HAlign::Right;
  loader.loadingIndicator = &loading;

  paint.text(look::addText(canvas, "Version", "نسخه‌ی 0.1.0", {0.f, 1890.f}, {600.f, 50.f},
                           30, palette.version),
             &IntroPalette::version);
  canvas.addComponent<ContrastFollower>([paint_owner](bool high) { paint_owner->apply(high); });
}

}  // namespace quillo
