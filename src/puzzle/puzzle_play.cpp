#include "puzzle/puzzle_play.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/sound.hpp"
#include "player/game_data_controller.hpp"
#include "player/user_level.hpp"
#include "puzzle/answer_check.hpp"
#include "puzzle/extra_word.hpp"
#include "puzzle/level_intro.hpp"
#include "puzzle/main_controller.hpp"
#include "puzzle/puzzle_dialogs.hpp"
#include "puzzle/scene_parts.hpp"
#include "puzzle/shape.hpp"
#include "puzzle/star_slide_controller.hpp"
#include "puzzle/text_preview.hpp"
#include "puzzle/word_region.hpp"
#include "text/digits.hpp"
#include "text/shaper.hpp"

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
constexpr Color kInk{62, 40, 110, 255};

// Hands the text over in two forms, the one prepared for display and the logical original. The
// component starts empty so that the font is set before any text is.
engine::Text& label(Node& n, const std::string& logical, int size, Color c) {
  auto& t = n.addComponent<engine::Text>("", size, c);
  t.setFont(kBold);
  t.setText(text::persianDisplayFix(logical), logical);
  t.setWrap(false);
  return t;
}

// Ten corners, 36 degrees apart, alternate between an outer radius of 0.5 and an inner one of
// 0.21. The angle starts at -90 degrees and y runs down, so the first tip points up at (0.5,
// 0.05). The centre lies at 0.55 because the lower tips reach only about 0.40 below it, to 0.95,
// which leaves equal margins. The points stay within 0..1, so one outline serves stars of
// different sizes.
std::vector<Vec2> starOutline() {
  std::vector<Vec2> pts;
  for (int i = 0; i < 10; ++i) {
    const float r = (i % 2 == 0) ? 0.5f : 0.21f;
    const float a = -1.5707963f + static_cast<float>(i) * 0.6283185f;
    pts.push_back({0.5f + r * std::cos(a), 0.55f + r * std::sin(a)});
  }
  return pts;
}

// Keeps the star, bar and badge pictures in step with their controllers.
class PlayHud : public engine::Component {
 public:
  std::array<Node*, 3> starFills{};
  Node* extraFill = nullptr;
  float extraFillWidth = 0.f;
  engine::Text* userLevelText = nullptr;
  Node* userLevelFill = nullptr;
  float userLevelFillWidth = 0.f;
  UserLevelProgress* userLevel = nullptr;
  std::array<engine::ParticleEmitter*, 3> starFx{};
  engine::ParticleEmitter* starCompleteFx = nullptr;

  // Every pointer is tested because the parts are filled in one by one by the builders, and the
  // star controller is added to the canvas only after this component.
  void lateUpdate() override {
    if (const StarSlideController* stars = StarSlideController::instance) {
      for (std::size_t k = 0; k < 3; ++k) {
        if (starFills[k]) {
          // Whole and gold only once earned; on its way it stays small and faint.
          const float f = stars->fills[k];
          const bool earned = f >= 1.f;
          // A fill of 0.5 gives scale 0.35, and one just under 1 about 0.7; the jump to full size
          // and full alpha at 1 is what marks the star as earned.
          const float scale = earned ? 1.f : 0.7f * f;
          starFills[k]->rect.localScale = {scale, scale};
          if (auto* face = starFills[k]->getComponent<Shape>()) {
            face->color.a = earned ? 255 : 110;
            face->bottomColor.a = earned ? 255 : 110;
          }
        }
      }
    }
    if (userLevel && userLevelFill) {
      // The value is a share of the full width: 0.4 of 150 makes the bar 60 wide.
      userLevelFill->rect.sizeDelta.x = userLevelFillWidth * userLevel->levelValue;
    }
    // The label is prepared again only when the number has changed, not on every frame.
    if (userLevel && userLevelText && shown_level_ != userLevel->userLevelNum) {
      shown_level_ = userLevel->userLevelNum;
      const std::string logical = "سطح " + std::to_string(shown_level_);
      userLevelText->setText(text::persianDisplayFix(logical), logical);
    }
  }

 private:
  // Differs from any level number of zero or more, so the first lateUpdate writes the label.
  int shown_level_ = -1;
};

Node& buildStars(Node& canvas, PlayHud& hud) {
  // Just under the level label; the first star is the rightmost, as Persian reads.
  Node& bar = place(canvas, "Stars", {540.f, 184.f}, {170.f, 44.f});
  const std::vector<Vec2> outline = starOutline();
  for (int k = 0; k < 3; ++k) {
    Node& s = place(bar, "Star" + std::to_string(k + 1),
                    {141.f - 56.f * static_cast<float>(k), 22.f}, {44.f, 44.f});
    auto& back = shape(s, Color{255, 255, 255, 60}, 0.f);
    back.polygon = outline;
    Node& fill = place(s, "Fill", {22.f, 22.f}, {44.f, 44.f});
    auto& face = shape(fill, kGold, 0.f, kGoldDark);
    face.polygon = outline;
    // Starts at nothing, so no gold shows before PlayHud has read the first fill value.
    fill.rect.localScale = {0.f, 0.f};
    hud.starFills[static_cast<std::size_t>(k)] = &fill;
    hud.starFx[static_cast<std::size_t>(k)] =
        &scene_parts::burstFx(s, "Star" + std::to_string(k + 1) + "Fx", {22.f, 22.f},
                              Color{255, 226, 120, 255}, 14, 180.f);
  }
  hud.starCompleteFx =
      &scene_parts::burstFx(bar, "StarCompleteFx", {85.f, 22.f}, Color{255, 255, 255, 255}, 10);
  return bar;
}

void buildUserLevel(Node& canvas, PlayHud& hud) {
  Node& badge = place(canvas, "UserLevel", {800.f, 112.f}, {190.f, 84.f});
  shape(badge, Color{0, 0, 0, 60}, 0.5f);
  Node& t = place(badge, "Text", {95.f, 32.f}, {190.f, 50.f});
  hud.userLevelText = &label(t, "", 30, kWhite);
  Node& track = place(badge, "Track", {95.f, 64.f}, {150.f, 12.f});
  shape(track, Color{255, 255, 255, 50}, 0.5f);
  Node& fill = track.addChild("Fill");
  // With both anchors on one point, sizeDelta is the bar's whole size, and with the pivot at x 0
  // it grows from one edge only. PlayHud can therefore set the progress by changing the width
  // alone.
  fill.rect.anchorMin = fill.rect.anchorMax = {0.f, 0.f};
  fill.rect.pivot = {0.f, 0.f};
  fill.rect.sizeDelta = {0.f, 12.f};
  shape(fill, Color{120, 230, 150, 255}, 0.5f);
  hud.userLevelFill = &fill;
  // Must match the width of the track above, or a full bar would stop short or run past its end.
  hud.userLevelFillWidth = 150.f;
  auto& upgrade = scene_parts::burstFx(badge, "UpgradeParticle", {95.f, 42.f},
                                       Color{150, 240, 170, 255}, 28, 320.f);
  auto& progress = badge.addComponent<UserLevelProgress>();
  hud.userLevel = &progress;
  // The callback is held by the component it refers to, and the emitter belongs to the same badge,
  // so both references last as long as the badge does. The new level number is ignored here, since
  // PlayHud reads it from the component.
  progress.onLevelUp = [&progress, &upgrade](int) {
    upgrade.play();
    // The sound lands just after the sparks, as the badge flashes.
    progress.invoke([] { Sound::Effect(Sound::Others::levelUp); }, 0.07);
  };
}

// Builds the lamp button, the progress bar with its two counts, the message for a word found
// before and the star, then wires them to the extra-word components. The preview may be null; the
// word logic then gets no begin point.
void buildExtraWords(Node& canvas, PlayHud& hud, TextPreview* preview) {
  // The genie lamp and its bar under the wheel.
  Node& panel = place(canvas, "ExtraWords", {540.f, 1868.f}, {760.f, 80.f});
  shape(panel, Color{0, 0, 0, 50}, 0.5f);
  Node& lamp = place(panel, "Lamp", {48.f, 34.f}, {96.f, 96.f});
  lamp.addComponent<engine::Image>("art/lamp.svg");
  auto& lamp_button = lamp.addComponent<engine::Button>();
  lamp_button.setLabel("extra_words");
  lamp_button.addListener([] { ShowExtraWordDialog(); });
  Node& smoke = place(lamp, "Smoke", {38.f, -6.f}, {60.f, 40.f});
  shape(smoke, Color{255, 255, 255, 120}, 0.5f);
  Node& burst = place(lamp, "Burst", {38.f, 38.f}, {120.f, 120.f});
  auto& ring = shape(burst, Color{255, 240, 170, 200}, 0.5f);
  ring.ringWidth = 8.f;

  Node& track = place(panel, "Bar", {350.f, 27.f}, {460.f, 24.f});
  shape(track, Color{255, 255, 255, 50}, 0.5f);
  Node& fill = track.addChild("Fill");
  fill.rect.anchorMin = fill.rect.anchorMax = {0.f, 0.f};
  fill.rect.pivot = {0.f, 0.f};
  fill.rect.sizeDelta = {460.f, 24.f};
  shape(fill, kGold, 0.5f, kGoldDark);
  auto& bar = track.addComponent<ExtraProgress>();
  bar.bar = &fill;
  // Repeats the track's width, so the two have to be changed together.
  bar.maxWidth = 460.f;
  Node& count = place(panel, "Count", {672.f, 40.f}, {160.f, 60.f});
  Node& level_count = place(panel, "LevelCount", {350.f, 60.f}, {460.f, 34.f});
  auto& progress = panel.addComponent<ExtraWordProgress>();
  progress.extraProgress = &bar;
  progress.progressText = &label(count, "", 34, kWhite);
  progress.levelText = &label(level_count, "", 24, kWhite);
  (void)hud;

  Node& exist = place(canvas, "ExistMessage", {540.f, 960.f}, {420.f, 70.f});
  shape(exist, Color{240, 180, 60, 235}, 0.5f);
  Node& exist_text = place(exist, "Text", {210.f, 32.f}, {420.f, 70.f});
  label(exist_text, "این واژه را پیش‌تر یافته‌اید", 32, kInk);

  Node& star = place(canvas, "ExtraStar", {540.f, 1040.f}, {70.f, 70.f});
  auto& star_face = shape(star, kGold, 0.f, kGoldDark);
  star_face.polygon = starOutline();

  auto& extra = canvas.addComponent<ExtraWord>();
  extra.textPreview = preview;
  extra.existMessage = &exist;
  // The preview's own node marks the beginning and the lamp the end; the star node is passed along
  // with them.
  extra.beginPoint = preview ? &preview->node() : nullptr;
  extra.endPoint = &lamp;
  extra.star = &star;
  extra.extraWordFx = &burst;
  extra.genieLampSmokeFx = &smoke;
  extra.extraWordLamp = &lamp;
}

// Builds one hand tutorial under the given parent, in a node of 1080 by 1920, so the positions
// inside it can be read as canvas positions. The canvas may be null, in which case no background
// nodes are collected.
Node& buildHandTutorial(Node& parent, Node* canvas) {
  Node& tut = place(parent, "HandTutorial", {540.f, 960.f}, {1080.f, 1920.f});
  Node& tip = place(tut, "Tip", {540.f, 1060.f}, {760.f, 90.f});
  shape(tip, Color{0, 0, 0, 140}, 0.5f);
  Node& tip_text = place(tip, "Text", {380.f, 42.f}, {760.f, 90.f});
  label(tip_text, "حرف‌ها را به هم وصل کنید تا واژه بسازید", 36,
        kWhite);
  Node& hand = place(tut, "Hand", {540.f, 1478.f}, {120.f, 120.f});
  auto& finger = hand.addComponent<engine::Image>("art/hand.svg");
  // The hand lies over the place where the player has to drag, so it must not catch the touches
  // itself.
  finger.raycastEnabled = false;
  auto& c = tut.addComponent<HandTutorialController>();
  c.mainTutorial = &tut;
  c.hand = &hand;
  if (canvas) {
    // These names must match the canvas nodes exactly; one that is not found is left out without a
    // message.
    for (const char* name : {"Shuffle", "Hint"}) {
      if (Node* n = canvas->find(name)) {
        c.bg.push_back(n);
      }
    }
  }
  return tut;
}

void buildIntro(Node& canvas, MainController* controller) {
  Node& intro = place(canvas, "LevelIntro", {540.f, 620.f}, {640.f, 360.f});
  auto& face = shape(intro, Color{255, 255, 255, 240}, 0.12f, Color{226, 216, 252, 240});
  face.lipDepth = 10.f;
  face.lipColor = {30, 14, 70, 90};
  auto& info = intro.addComponent<PreLevelInfo>();
  // One picture of the game's treasures, chosen at random each level.
  const char* pictures[] = {"art/coin.svg", "art/lamp.svg", "art/treasure_chest.svg",
                            "art/star.svg"};
  for (int i = 0; i < 4; ++i) {
    // All four pictures share one spot, so only one of them should be visible at a time.
    Node& icon = place(intro, "Icon" + std::to_string(i), {320.f, 74.f}, {104.f, 104.f});
    auto& pic = icon.addComponent<engine::Image>(pictures[i]);
    pic.preserveAspect = true;
    pic.raycastEnabled = false;
    info.icons.push_back(&icon);
  }
  // How to play, from the panel's corner where a reader of Persian ends.
  Node& help = place(intro, "Help", {62.f, 62.f}, {84.f, 84.f});
  // The shape is the part of the button that receives the press, so its raycast is switched on.
  shape(help, Color{108, 72, 196, 255}, 0.5f).raycastEnabled = true;
  Node& mark = place(help, "Mark", {42.f, 40.f}, {84.f, 84.f});
  label(mark, "؟", 54, kWhite);
  auto& help_button = help.addComponent<engine::Button>();
  help_button.setLabel("راهنما");
  // The listener keeps a copy of this pointer. The component sits on the panel that is the
  // button's parent, so it is there for as long as the button can be pressed.
  PreLevelInfo* pinfo = &info;
  help_button.addListener([pinfo] { pinfo->ShowHelpDialog(); });
  Node& level = place(intro, "LevelNumber", {320.f, 170.f}, {600.f, 60.f});
  info.levelNumber = &label(level, "", 44, kInk);
  Node& words = place(intro, "WordsNum", {320.f, 236.f}, {600.f, 50.f});
  info.wordsNum = &label(words, "", 36, kInk);
  Node& extra = place(intro, "ExtraWordsNum", {320.f, 296.f}, {600.f, 50.f});
  info.extraWordsNum = &label(extra, "", 36, kInk);
  // The panel is built hidden and handed to the controller as its overlay. Without a controller
  // nothing here shows it.
  intro.setActive(false);
  if (controller) {
    controller->introOverlay = &intro;
  }
}

}  // namespace

void BuildPuzzlePlay(engine::Scene& scene) {
  Node* canvas = scene.root().find("Canvas");
  if (canvas == nullptr) {
    spdlog::error("puzzle: no canvas to add the level's play to");
    return;
  }
  Node* board = canvas->find("Board");
  WordRegion* region = board ? board->getComponent<WordRegion>() : nullptr;
  Node* preview_node = canvas->find("Preview");
  TextPreview* preview = preview_node ? preview_node->getComponent<TextPreview>() : nullptr;
  auto* controller = canvas->getComponent<MainController>();

  auto& hud = canvas->addComponent<PlayHud>();
  buildStars(*canvas, hud);
  buildUserLevel(*canvas, hud);
  buildExtraWords(*canvas, hud, preview);
  auto& stars = canvas->addComponent<StarSlideController>();
  stars.starFx = hud.starFx;
  stars.starCompleteFx = hud.starCompleteFx;

  Node& alert = place(*canvas, "MinimumLetterAlert", {540.f, 960.f}, {480.f, 70.f});
  shape(alert, Color{226, 84, 84, 235}, 0.5f);
  Node& alert_text = place(alert, "Text", {240.f, 32.f}, {480.f, 70.f});
  label(alert_text, "واژه‌ها دست‌کم سه حرف دارند", 32, kWhite);

  Node& lightning = place(*canvas, "Lightning", {540.f, 600.f}, {120.f, 160.f});
  auto& bolt = shape(lightning, Color{255, 250, 170, 230}, 0.f);
  bolt.polygon = {{0.55f, 0.f}, {0.2f, 0.55f}, {0.48f, 0.55f},
                  {0.35f, 1.f}, {0.8f, 0.4f},  {0.52f, 0.4f}};

  // The video hint's offer sits over the hint button.
  Node& video = place(*canvas, "VideoHint", {968.f, 1048.f}, {120.f, 120.f});
  auto& video_face = video.addComponent<engine::Image>("art/icon_video.svg");
  video_face.raycastEnabled = true;
  auto& video_button = video.addComponent<engine::Button>();
  video_button.setLabel("video_hint");

  auto& check = (board ? *board : *canvas).addComponent<AnswerCheck>();
  check.videoHintButton = &video;
  video_button.addListener([&check] { check.WatchVideoHint(); });
  check.region = region;
  check.textPreview = preview;
  check.minimumLetterAlert = &alert;
  check.lightning = &lightning;

  buildIntro(*canvas, controller);
  auto& tutorials = canvas->addComponent<TutorialController>();
  tutorials.parent = canvas;
  tutorials.tutorialsObjs.push_back(
      [canvas](Node& parent) -> Node& { return buildHandTutorial(parent, canvas); });
}

}  // namespace quillo
