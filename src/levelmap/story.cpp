#include "levelmap/story.hpp"

#include <algorithm>
#include <string>

#include "engine/app.hpp"
#include "engine/input.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/back_key.hpp"
#include "framework/base_controller.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/persian_label.hpp"
#include "framework/persistent_services.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "levelmap/level_map.hpp"
#include "levelmap/level_map_layout.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {

const std::array<StoryPart, kStoryPartCount>& StoryParts() {
  // The hero's name carries its vowel mark once, where the reader first meets it.
  static const std::array<StoryPart, kStoryPartCount> parts{{
      {1,
       2,
       "کتاب خالی",
       {"زُرور، پرنده‌ی قلم‌به‌دست، یک صبح دید کتاب کهنه‌ی جنگل خالی "
        "شده "
        "است.",
        "واژه‌ها از صفحه‌ها پریده‌اند و در سرزمین‌های دور "
        "پخش "
        "شده‌اند.",
        "زرور بال‌هایش را باز کرد و سفر از دشت سبز آغاز "
        "شد."}},
      {2,
       61,
       "باغ میوه",
       {"در باغ میوه، واژه‌ها مثل سیب از شاخه‌ها آویزان "
        "بودند.",
        "زرور هر واژه را با دقت چید و در کیسه‌اش گذاشت.",
        "باغبان پیر گفت: «راه تو هنوز دراز است؛ به سوی کویر برو.»"}},
      {3,
       121,
       "کویر طلایی",
       {"آفتاب کویر داغ بود و باد حرف‌ها را زیر شن پنهان "
        "می‌کرد.",
        "زرور با صبر حرف‌ها را یکی‌یکی پیدا کرد و به هم "
        "وصل "
        "کرد.",
        "شب که رسید، ستاره‌ها راه کوهستان را نشانش "
        "دادند."}},
      {4,
       181,
       "کوهستان",
       {"کوه‌ها بلند بودند و راه‌ها باریک.",
        "در غاری سرد، زرور صدای واژه‌های گم‌شده را شنید.",
        "با هر واژه‌ای که پیدا می‌کرد، صفحه‌ای از کتاب دوباره "
        "روشن "
        "می‌شد."}},
      {5,
       241,
       "ساحل آبی",
       {"زرور به ساحل آبی رسید و موج‌ها واژه‌ها را به "
        "کناره "
        "آوردند.",
        "ماهی‌های رنگی هم کمکش کردند تا حرف‌ها را از آب "
        "بگیرد.",
        "حالا نیمی از کتاب پر شده بود و زرور امیدوارتر از همیشه پرواز کرد."}},
      {6,
       301,
       "سرزمین برف",
       {"برف همه‌جا را سفید کرده بود و واژه‌ها زیر یخ "
        "خوابیده "
        "بودند.",
        "زرور با گرمای بال‌هایش یخ را آب کرد و واژه‌ها "
        "بیدار "
        "شدند.",
        "فقط یک سرزمین دیگر مانده بود: آسمان شب."}},
      {7,
       361,
       "آسمان شب",
       {"در آسمان شب، آخرین واژه‌ها مثل ستاره "
        "می‌درخشیدند.",
        "زرور به بالاترین ستاره‌ها نگاه کرد؛ کتاب جنگل تقریباً پر "
        "شده "
        "بود.",
        "اکنون آخرین سفر آغاز می‌شود: واژه‌های آسمان را با زرور "
        "پیدا "
        "کنید."}},
      // The closing part: it opens once the last level is completed.
      {8,
       kLastLevel + 1,
       "کتاب پر شد",
       {"آخرین واژه که به جایش برگشت، همه‌ی صفحه‌های کتاب جنگل "
        "روشن "
        "شدند.",
        "جانوران جنگل دور زرور جمع شدند و واژه‌ها را با هم "
        "بلند "
        "خواندند.",
        "کتاب دوباره پر شده بود؛ زرور آرام به لانه‌اش برگشت. از همراهی "
        "شما "
        "سپاسگزاریم!"}},
  }};
  return parts;
}

// ---------------------------------------------------------------------------
// Story buttons on the map.

void MapStoryController::onEnable() {
  // Nothing shows until Refresh has decided, and a tap before that gets the locked message.
  canClick = false;
  refreshed_ = false;
  if (paperCloesd) {
    paperCloesd->setActive(false);
  }
  if (paperOpened) {
    paperOpened->setActive(false);
  }
  startRoutine(Refresh());
}

engine::Routine MapStoryController::Refresh() {
  // Waits for the end of the frame, so the progress is not read in the middle of enabling.
  co_await engine::endOfFrame();
  GameDataController* g = GameDataController::instance;
  lastLevelCompletedNumber = g ? g->lastLevelCompletedNumber.get() : 0;
  // Completed plus one is the level the player stands at, and reaching the unlock level is enough.
  // For level 61, 59 completed gives 60 and stays closed, while 60 gives 61 and opens. Without
  // game data the count is 0, which keeps even the first part closed, since it needs level 2.
  if (lastLevelCompletedNumber + 1 < onlockedStoryLevelNumber) {
    if (paperCloesd) {
      paperCloesd->setActive(true);
    }
    canClick = false;
    refreshed_ = true;
    co_return;
  }
  if (paperOpened) {
    paperOpened->setActive(true);
  }
  canClick = true;
  co_await engine::endOfFrame();
  StarsCount = MapProgress::StarsToShow(onlockedStoryLevelNumber,
                                        MapProgress::LoadLevelStarsCount(onlockedStoryLevelNumber));
  if (levelTxt) {
    setPersianText(*levelTxt, std::to_string(onlockedStoryLevelNumber));
  }
  refreshed_ = true;
}

void MapStoryController::ClickStoryButton() {
  Sound::Effect(Sound::Others::Button);
  if (!canClick) {
    if (DialogController* d = DialogController::instance) {
      // The same closed-door dialog as a level's, telling of the story.
      if (Dialog* dialog = d->GetDialog(locklevel)) {
        dialog->SetTitle("داستان بسته");
        dialog->SetMessage(
            onlockedStoryLevelNumber > kLastLevel
                ? std::string(
                      "همه‌ی مرحله‌ها را که تمام کنید، پایان "
                      "داستان "
                      "باز می‌شود.")
                : "این داستان هنوز بسته است. به مرحله " + std::to_string(onlockedStoryLevelNumber) +
                      " که برسید، داستان باز می‌شود.");
        d->ShowDialog(dialog, dialogShow);
      }
    }
    return;
  }
  // The closing part belongs to no level: it opens straight away.
  if (onlockedStoryLevelNumber > kLastLevel) {
    CUtils::LoadScene(StorySceneIndex(storySceneNumber), true);
    return;
  }
  if (LevelMapDialogController* c = LevelMapDialogController::instance) {
    c->storyNumber = storySceneNumber;
    c->OpenLevelInfoDialog(onlockedStoryLevelNumber, StarsCount);
  }
}

// The button goes to the margin on its level's own half: 62 units in from the left edge or from
// the right one.
void addMapStoryButton(engine::Node& content, const LevelMapLayout& layout, const StoryPart& part) {
  const engine::Vec2 stop = layout.stop(part.unlockLevel).content;
  // In the margin beside its level's row, between two rows, clear of the buttons.
  const float x =
      stop.x < LevelMapLayout::kPartWidth / 2.f ? 62.f : LevelMapLayout::kPartWidth - 62.f;
  auto& n = content.addChild("Story" + std::to_string(part.number));
  n.rect.anchorMin = {0.f, 0.f};
  n.rect.anchorMax = {0.f, 0.f};
  n.rect.pivot = {0.5f, 0.5f};
  n.rect.anchoredPosition = {x, stop.y - 80.f};
  n.rect.sizeDelta = {104.f, 104.f};
  // Fully transparent, but it gives the node an area of 104 by 104 that takes the tap, whichever
  // paper is showing.
  auto& hit = n.addComponent<engine::Image>(engine::Color{0, 0, 0, 0});
  hit.raycastEnabled = true;
  auto& c = n.addComponent<MapStoryController>();
  c.onlockedStoryLevelNumber = part.unlockLevel;
  c.storySceneNumber = part.number;
  c.paperCloesd = &look::addPicture(n, "Closed", look::artPath("story_paper_closed"), {0.f, 52.f},
                                    {104.f, 104.f}, look::kGrey)
                       .node();
  c.paperOpened = &look::addPicture(n, "Open", look::artPath("story_paper_open"), {0.f, 52.f},
                                    {104.f, 104.f}, look::kPaper)
                       .node();
  // A child of the open paper, so the number is hidden with it while the story is closed.
  c.levelTxt = &look::addText(*c.paperOpened, "Level", "", {0.f, 118.f}, {120.f, 40.f}, 30,
                              look::kInk, true);
  MapStoryController* p = &c;
  n.addComponent<engine::Button>([p] {
     p->ClickStoryButton();
   }).setLabel("داستان " + std::string(part.title));
}

// ---------------------------------------------------------------------------
// Story scenes.

void StoryController::start() {
  // Puts the scene at its first moment: no buttons, an empty bar and unseen lines. update() then
  // raises bar and lines as time passes.
  if (playBtn) {
    playBtn->setActive(false);
  }
  if (backBtn) {
    backBtn->setActive(false);
  }
  if (timeLineImg) {
    timeLineImg->fillAmount = 0.f;
  }
  time = 0.0;
  for (engine::Node* line : lines) {
    if (line) {
      if (auto* g = line->getComponent<engine::CanvasGroup>()) {
        g->alpha = 0.f;
      }
    }
  }
  if (picture) {
    // A slow push-in over the story: the animation the time line follows.
    engine::Tweener::of(*picture)
        .scaleTo(1.05f, storyAnim_sec)
        .ease(engine::Ease::InOutQuad)
        .link(*this);
  }
  // self is a parameter because a coroutine copies its parameters into its frame, whereas captures
  // would stay in the temporary lambda, gone once this statement ends. The wait puts the start of
  // the countdown at the end of the frame.
  startRoutine([](StoryController* self) -> engine::Routine {
    co_await engine::endOfFrame();
    self->invoke(
        "ShowPlayBtn", [self] { self->ShowPlayBtn(); }, self->storyAnim_sec);
  }(this));
}

// Works out bar and lines from the same running time, so they cannot drift apart. The back key is
// asked for only when no dialog shows, which leaves the press to an open dialog.
void StoryController::update() {
  engine::App* app = engine::App::instance();
  time += app ? app->time().deltaTime : 0.0;
  // A story without a length counts as fully told, which also avoids a division by zero.
  const double t = storyAnim_sec > 0.0 ? std::clamp(time / storyAnim_sec, 0.0, 1.0) : 1.0;
  if (timeLineImg) {
    timeLineImg->fillAmount = static_cast<float>(t);
  }
  // Each line fades in over its own third of the story.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i]) {
      continue;
    }
    if (auto* g = lines[i]->getComponent<engine::CanvasGroup>()) {
      // Line i starts at t = i / 3 and is fully visible after 0.4 of its third. The second line
      // begins at t = 0.333 and is full near 0.467; the last is full at 0.8, before the story
      // ends.
      const double local = t * 3.0 - static_cast<double>(i);
      g->alpha = static_cast<float>(std::clamp(local * 2.5, 0.0, 1.0));
    }
  }
  // The back key asks before leaving a story that is still being told; once
  // it is over, it goes on to the map as the play button does.
  if (!DialogController::AnyDialogShowing() && BackKey::take()) {
    if (finished_) {
      PlayButton();
    } else {
      BackButton();
    }
    return;
  }
  const bool showing = (playBtn && playBtn->activeSelf()) || (backBtn && backBtn->activeSelf());
  // Holding the screen brings up the back button. The showing test keeps a long hold from queueing
  // a new hide each frame.
  if (app && app->input().pointerHeld() && !showing && !finished_ && backBtn) {
    backBtn->setActive(true);
    invoke(
        "HideBack",
        [this] {
          // finished_ is asked again because the story may end while the hide is pending;
          // ShowPlayBtn has then settled the buttons.
          if (backBtn && !finished_) {
            backBtn->setActive(false);
          }
        },
        hideButtonTime);
  }
}

void StoryController::ShowPlayBtn() {
  // From here the back key leaves without asking, and a held pointer no longer brings up the back
  // button.
  finished_ = true;
  if (playBtn) {
    playBtn->setActive(true);
  }
  if (backBtn) {
    backBtn->setActive(false);
  }
}

void StoryController::PlayButton() {
  Sound::Effect(Sound::Others::Button);
  CUtils::LoadScene(kLevelMapScene, true);
}

void StoryController::BackButton() {
  Sound::Effect(Sound::Others::Button);
  if (DialogController* d = DialogController::instance) {
    d->ShowDialog(dialogType, dialogShow);
  }
}

void QuitStoryDialog::ReturnToMap() {
  Sound::Effect(Sound::Others::Button);
  CUtils::LoadScene(kLevelMapScene, true);
  Close();
}

std::unique_ptr<engine::Node> makeQuitStoryDialog() {
  auto frame = look::makeDialogFrame("QuitStoryDialog", {900.f, 780.f}, "پایان داستان؟");
  auto& d = frame.root->addComponent<QuitStoryDialog>();
  look::wireClose(frame, d);
  auto& t =
      look::addText(*frame.panel, "Message",
                    "داستان را نیمه‌کاره رها می‌کنید و به نقشه "
                    "برمی‌گردید؟",
                    {0.f, 360.f}, {760.f, 200.f}, 46, look::kInk, false, true);
  t.setLineSpacing(1.2f);
  QuitStoryDialog* p = &d;
  look::addButton(*frame.panel, "ReturnToMap", "بازگشت به نقشه", {200.f, 640.f}, {380.f, 140.f},
                  look::ButtonStyle::Primary, [p] { p->ReturnToMap(); });
  look::addButton(*frame.panel, "Stay", "ادامه‌ی داستان", {-200.f, 640.f},
                  {380.f, 140.f}, look::ButtonStyle::Secondary, [p] {
                    // p is the dialog, so this is not StoryController's PlayButton, which would
                    // load the map.
                    p->PlayButton();
                    p->ClosePanel();
                  });
  return std::move(frame.root);
}

void buildStoryScene(engine::Scene& scene, int story_number) {
  const StoryPart& part =
      StoryParts()[static_cast<std::size_t>(std::clamp(story_number, 1, kStoryPartCount) - 1)];
  auto& canvas = scene.root().addChild("Canvas");
  canvas.rect.stretch();
  canvas.addComponent<engine::Image>(engine::Color{38, 26, 70, 255});
  auto& frame = look::place(canvas, "Frame", {0.f, 960.f}, {1040.f, 1840.f});
  frame.addComponent<engine::Image>(look::artPath("bg_story"));
  look::addText(frame, "Title", std::string(part.title), {0.f, 150.f}, {860.f, 120.f}, 78,
                look::kHeader, true);
  auto& pic_holder = look::place(frame, "Picture", {0.f, 560.f}, {900.f, 600.f});
  auto& pic = look::addPicture(
      pic_holder, "Scene",
      look::artPath("story_scene_" + std::to_string(std::min(part.number, kStoryLands))),
      {0.f, 300.f}, {900.f, 600.f}, look::kBlue);
  auto& story = scene.root().addChild("Story");
  auto& c = story.addComponent<StoryController>();
  c.picture = &pic.node();
  for (std::size_t i = 0; i < part.lines.size(); ++i) {
    auto& line = look::place(frame, "Line" + std::to_string(i + 1),
                             {0.f, 960.f + 190.f * static_cast<float>(i)}, {860.f, 180.f});
    line.addComponent<engine::CanvasGroup>();
    auto& t = look::addText(line, "Text", part.lines[i], {0.f, 90.f}, {860.f, 180.f}, 46,
                            look::kInk, false, true);
    t.setLineSpacing(1.25f);
    c.lines[i] = &line;
  }
  auto& bar = look::place(frame, "TimeLine", {0.f, 1480.f}, {820.f, 36.f});
  bar.addComponent<engine::Image>(look::artPath("progress_bar_bg"));
  auto& fill = look::place(bar, "Fill", {0.f, 18.f}, {820.f, 36.f});
  auto& fill_img = fill.addComponent<engine::Image>(look::artPath("progress_bar_fill_gold"));
  fill_img.fillMethod = engine::Image::FillMethod::Horizontal;
  fill_img.fillOrigin =
      engine::Image::FillOrigin::Right;  // a Persian reader's line runs from the right
  c.timeLineImg = &fill_img;
  StoryController* p = &c;
  // Inside the frame's inner border, which runs about 90 units in from its edge.
  const char* play_label = part.number > kStoryLands ? "بازگشت به نقشه" : "ادامه‌ی سفر";
  c.playBtn = &look::addButton(frame, "Play", play_label, {0.f, 1630.f}, {480.f, 144.f},
                               look::ButtonStyle::Primary, [p] { p->PlayButton(); })
                   .node();
  c.backBtn =
      &look::addIconButton(canvas, "Back", "icon_back", "بازگشت", {430.f, 110.f}, 130.f, [p] {
         p->BackButton();
       }).node();

  auto& controllers = scene.root().addChild("Controllers");
  auto& base = controllers.addComponent<BaseController>();
  base.sceneName = "Story" + std::to_string(part.number);
  base.music = Music::Type::Menu;
  base.donotDestroyOnLoad = makePersistentServices;
  controllers.addComponent<DialogController>();
}

}  // namespace quillo
