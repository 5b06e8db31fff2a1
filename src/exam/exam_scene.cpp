/*
 * Builds the node tree of the daily exam screen and wires it to its Controller. BuildExamScene
 * makes the controller first, then the build functions fill c.ui with plain pointers to the nodes
 * it works on, while button callbacks lead back into it. Parts made through the local helpers
 * register their palette colour with building_paint, so one later call can recolour them. No call
 * here switches a view off: overlapping views exist side by side and the controller has to choose
 * among them.
 */
#include "exam/exam_scene.hpp"

#include <memory>
#include <string>
#include <string_view>

#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "exam/exam_controller.hpp"
#include "exam/exam_driver.hpp"
#include "exam/exam_palette.hpp"
#include "framework/contrast_follower.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"
#include "framework/persian_label.hpp"
#include "framework/scene_look.hpp"

namespace quillo::exam {
namespace {

using look::ButtonStyle;
using P = ExamPalette;

// Collects, while BuildExamScene runs, every part that wears a palette
// colour, so that the screen follows the switch.
PalettePaint<ExamPalette>* building_paint = nullptr;

// Read at each call, so it gives a part its starting colour; later switches reach the part through
// building_paint.
const P& palette() {
  return examPalette(DisplaySettings::HighContrast());
}

// The colour comes as a pointer to a palette member, not as a value, so the same field can be read
// again from the other palette. building_paint must be set, so this and the helpers below may be
// called only while BuildExamScene runs its build functions.
engine::Text& text(engine::Node& parent, std::string name, std::string_view logical,
                   engine::Vec2 center, engine::Vec2 size, int font, PalettePaint<P>::Field color,
                   bool bold, bool wrap = false) {
  return building_paint->text(look::addText(parent, std::move(name), logical, center, size, font,
                                            palette().*color, bold, wrap),
                              color);
}

engine::Text& shadowedText(engine::Node& parent, std::string name, std::string_view logical,
                           engine::Vec2 center, engine::Vec2 size, int font,
                           PalettePaint<P>::Field color, bool bold) {
  return building_paint->text(look::addShadowedText(parent, std::move(name), logical, center, size,
                                                    font, palette().*color, bold),
                              color);
}

// Raycasts are off, so a tap on the card's bare area is not caught here; on the panels the shade
// behind takes it.
engine::Node& card(engine::Node& parent, std::string name, engine::Vec2 center, engine::Vec2 size) {
  auto& n = look::place(parent, std::move(name), center, size);
  building_paint->image(n.addComponent<engine::Image>(palette().card), &P::card).raycastEnabled =
      false;
  return n;
}

engine::Node& shadeLayer(engine::Node& parent, std::string name) {
  auto& n = parent.addChild(std::move(name));
  n.rect.stretch();
  // Stops taps reaching the game.
  building_paint->image(n.addComponent<engine::Image>(palette().cardShade), &P::cardShade);
  return n;
}

// The background is art, not a palette colour, so followContrastArt looks after it while the label
// goes through text(). The label is inset from the edges: a 420 by 170 bar gets a 350 by 146 label
// centred at y 81.
Controller::Bar answerBar(engine::Node& parent, std::string name, engine::Vec2 center,
                          engine::Vec2 size, int font, std::function<void()> on_click) {
  Controller::Bar bar;
  auto& n = look::place(parent, std::move(name), center, size);
  bar.node = &n;
  bar.image = &n.addComponent<engine::Image>(
      look::contrastArt("art/button_violet.svg", DisplaySettings::HighContrast()));
  look::followContrastArt(n, *bar.image);
  bar.button = &n.addComponent<engine::Button>(std::move(on_click));
  bar.text = &text(n, "Label", "", {0.f, size.y / 2.f - 4.f}, {size.x - 70.f, size.y - 24.f}, font,
                   &P::barText, true, true);
  return bar;
}

// The callbacks copy the controller pointer and run after this function has returned, so the
// controller must live as long as the buttons. ToF, Answers, ShortAnswers and Post take up the
// same area and are separate groups so that each can be shown alone.
void buildGame(engine::Node& canvas, Controller& c) {
  auto& game = canvas.addChild("Game");
  game.rect.stretch();
  c.ui.game = &game;
  Controller* ctl = &c;

  // This button calls PauseGame and does not leave the exam; the way out of the game view is the
  // Exit button on the pause panel.
  auto& pause = look::addIconButton(game, "Pause", "icon_back", "توقف", {-440.f, 110.f}, 130.f,
                                    [ctl] { ctl->PauseGame(); });
  (void)pause;
  c.ui.categoryLabel =
      &shadowedText(game, "Category", "", {40.f, 100.f}, {560.f, 90.f}, 50, &P::heading, true);
  c.ui.scoreLabel =
      &shadowedText(game, "Score", "", {330.f, 200.f}, {380.f, 80.f}, 44, &P::score, true);
  c.ui.livesLabel =
      &shadowedText(game, "Lives", "", {-330.f, 200.f}, {320.f, 80.f}, 44, &P::lives, true);
  c.ui.stepLabel =
      &shadowedText(game, "Step", "", {0.f, 290.f}, {560.f, 70.f}, 40, &P::heading, false);
  auto& timer = card(game, "Timer", {0.f, 200.f}, {190.f, 120.f});
  c.ui.timer = &timer;
  // The controller colours the clock as it runs out.
  c.ui.timerLabel =
      &look::addText(timer, "Label", "", {0.f, 60.f}, {180.f, 110.f}, 76, palette().cardText, true);
  c.ui.unscoredNote = &text(game, "Unscored", "این دور امتیاز و سکه ندارد", {0.f, 355.f},
                            {800.f, 60.f}, 36, &P::unscored, true);

  auto& question_card = card(game, "QuestionCard", {0.f, 770.f}, {1000.f, 780.f});
  c.ui.questionText = &text(question_card, "Question", "", {0.f, 390.f}, {900.f, 700.f}, 64,
                            &P::cardText, true, true);
  // The picture covers y 30 to 550 of the card and the side text 560 to 770, so those two fit
  // together. The question text spans 40 to 740 and would lie over both, which makes it the
  // alternative to them.
  auto& picture = look::place(question_card, "Picture", {0.f, 290.f}, {900.f, 520.f});
  c.ui.picture = &picture;
  c.ui.pictureImage = &picture.addComponent<engine::Image>();
  c.ui.pictureImage->raycastEnabled = false;
  c.ui.sideText = &text(question_card, "SideText", "", {0.f, 665.f}, {920.f, 210.f}, 46,
                        &P::cardText, true, true);
  // Spinner and label hang under this one node, so the wait can be shown or hidden as a whole.
  auto& wait = look::place(question_card, "PictureWait", {0.f, 390.f}, {900.f, 300.f});
  auto& spin = look::place(wait, "Spinner", {0.f, 90.f}, {120.f, 120.f});
  spin.addComponent<engine::Image>(look::artPath("coin")).raycastEnabled = false;
  spin.addComponent<Spinner>();
  text(wait, "Label", "در حال دریافت تصویر…", {0.f, 220.f}, {800.f, 80.f}, 44, &P::cardText, false);
  c.ui.pictureWait = &wait;

  // True or false.
  auto& tof = game.addChild("ToF");
  tof.rect.stretch();
  c.ui.tofGroup = &tof;
  // The controller colours it right or wrong.
  c.ui.tofHeading = &look::addShadowedText(tof, "Heading", "", {0.f, 1260.f}, {900.f, 90.f}, 54,
                                           palette().heading, true);
  // Slot 0 is true and sits on the right, slot 1 is false on the left, in Persian reading order.
  // answerBar leaves labels empty, so both are set just below.
  c.ui.tof[0] =
      answerBar(tof, "True", {250.f, 1450.f}, {420.f, 170.f}, 60, [ctl] { ctl->ToFAnswer(true); });
  c.ui.tof[1] = answerBar(tof, "False", {-250.f, 1450.f}, {420.f, 170.f}, 60,
                          [ctl] { ctl->ToFAnswer(false); });
  setPersianText(*c.ui.tof[0].text, "درست");
  setPersianText(*c.ui.tof[1].text, "نادرست");

  // Full-width bars for tall screens, a two-by-two grid of short ones otherwise.
  auto& full = game.addChild("Answers");
  full.rect.stretch();
  c.ui.answerParent = &full;
  // Bars are 145 tall and 165 apart, at y 1260, 1425, 1590 and 1755, which leaves 20 between them.
  // i is captured by value, so each bar reports its own index. Four bars match the default
  // RunRules::maxChoices; a larger value would need more bars in both layouts.
  for (int i = 0; i < 4; ++i) {
    c.ui.answers[static_cast<std::size_t>(i)] =
        answerBar(full, "Answer" + std::to_string(i), {0.f, 1260.f + 165.f * static_cast<float>(i)},
                  {960.f, 145.f}, 48, [ctl, i] { ctl->MultipleChoiceAnswer(i); });
  }
  auto& grid = game.addChild("ShortAnswers");
  grid.rect.stretch();
  c.ui.shortAnswerParent = &grid;
  // Fills row by row from the right: choices 0 and 1 land at x 250 and -250 on y 1330, choices 2
  // and 3 likewise on y 1540. The index passed on means the same as in the full-width layout.
  for (int i = 0; i < 4; ++i) {
    const float x = (i % 2 == 0) ? 250.f : -250.f;  // first choice on the right
    const float y = i < 2 ? 1330.f : 1540.f;
    c.ui.shortAnswers[static_cast<std::size_t>(i)] =
        answerBar(grid, "Answer" + std::to_string(i), {x, y}, {470.f, 185.f}, 44,
                  [ctl, i] { ctl->MultipleChoiceAnswer(i); });
  }

  // After an answer: go on, or read why.
  auto& post = game.addChild("Post");
  post.rect.stretch();
  c.ui.postButtons = &post;
  look::addButton(post, "Continue", "پرسش بعدی", {0.f, 1420.f}, {600.f, 190.f},
                  ButtonStyle::Primary, [ctl] { ctl->Continue(); });
  auto& why = look::addButton(post, "Explanation", "توضیح پاسخ", {0.f, 1640.f}, {480.f, 160.f},
                              ButtonStyle::Secondary, [ctl] { ctl->ToggleExplanationPanel(true); });
  // Kept apart from postButtons so that it can be hidden on its own while Continue stays.
  c.ui.explanationButton = &why.node();

  auto& explain = shadeLayer(game, "ExplanationPanel");
  c.ui.explanationPanel = &explain;
  auto& explain_card = card(explain, "Card", {0.f, 900.f}, {940.f, 760.f});
  text(explain_card, "Title", "توضیح پاسخ", {0.f, 80.f}, {800.f, 90.f}, 56, &P::cardTitle, true);
  c.ui.explanationText =
      &text(explain_card, "Text", "", {0.f, 370.f}, {840.f, 460.f}, 46, &P::cardText, false, true);
  look::addButton(explain_card, "Close", "بستن", {0.f, 670.f}, {420.f, 140.f},
                  ButtonStyle::Secondary, [ctl] { ctl->ToggleExplanationPanel(false); });

  auto& pause_panel = shadeLayer(game, "PausePanel");
  c.ui.pausePanel = &pause_panel;
  auto& pause_card = card(pause_panel, "Card", {0.f, 960.f}, {860.f, 820.f});
  text(pause_card, "Title", "آزمون متوقف شد", {0.f, 110.f}, {760.f, 100.f}, 62, &P::cardTitle,
       true);
  look::addButton(pause_card, "Resume", "ادامه‌ی آزمون", {0.f, 300.f}, {560.f, 170.f},
                  ButtonStyle::Primary, [ctl] { ctl->ResumeGame(); });
  look::addButton(pause_card, "Restart", "شروع دوباره", {0.f, 500.f}, {480.f, 150.f},
                  ButtonStyle::Accent, [ctl] { ctl->RestartGame(); });
  look::addButton(pause_card, "Exit", "خروج از آزمون", {0.f, 690.f}, {480.f, 150.f},
                  ButtonStyle::Danger, [ctl] { ctl->GoToDailyMissionScene(); });
  // Drawn as icon_sound_on whatever the sound setting is; the Image pointer is kept below so the
  // controller can bring the icon in line.
  auto& sound = look::addIconButton(pause_card, "Sound", "icon_sound_on", "صدا", {330.f, 110.f},
                                    110.f, [ctl] { ctl->ToggleSound(); });
  c.ui.soundIcon = sound.node().getComponent<engine::Image>();
}

void buildResult(engine::Node& canvas, Controller& c) {
  Controller* ctl = &c;
  auto& result = canvas.addChild("Result");
  result.rect.stretch();
  c.ui.result = &result;
  auto& panel = card(result, "Card", {0.f, 900.f}, {960.f, 1320.f});
  c.ui.resultCategory =
      &text(panel, "Category", "", {0.f, 90.f}, {860.f, 100.f}, 64, &P::cardTitle, true);
  // Slots run from right to left, x 220, 0 and -220 for stars 1 to 3. c.ui.stars keeps that order,
  // the same as the fills from ExamRun::Stars.
  for (int i = 0; i < 3; ++i) {
    auto& slot = look::place(panel, "Star" + std::to_string(i + 1),
                             {220.f - 220.f * static_cast<float>(i), 270.f}, {180.f, 180.f});
    auto& back = building_paint->image(
        slot.addComponent<engine::Image>(look::artPath("star"), palette().starBack), &P::starBack);
    back.preserveAspect = true;
    back.raycastEnabled = false;
    // Lies exactly over the tinted back star, its centre at y 90 of a 180 tall slot. It uncovers
    // from the right, so an amount of 0.5 shows the right half, and at 0 just the back star is
    // seen.
    auto& fill = look::place(slot, "Fill", {0.f, 90.f}, {180.f, 180.f});
    auto& img = fill.addComponent<engine::Image>(look::artPath("star"));
    img.preserveAspect = true;
    img.raycastEnabled = false;
    img.fillMethod = engine::Image::FillMethod::Horizontal;
    img.fillOrigin = engine::Image::FillOrigin::Right;
    img.fillAmount = 0.f;
    c.ui.stars[static_cast<std::size_t>(i)] = &img;
  }
  c.ui.resultScore = &text(panel, "Score", "", {0.f, 440.f}, {860.f, 90.f}, 60, &P::cardText, true);
  c.ui.resultBest = &text(panel, "Best", "", {0.f, 530.f}, {860.f, 70.f}, 42, &P::cardMuted, false);
  // out points at the c.ui field that receives the value's Text, so one loop can make the rows and
  // still store each under its own name. color applies to the value; the label keeps cardText.
  struct Row {
    const char* name;
    const char* label;
    float y;
    engine::Text** out;
    PalettePaint<P>::Field color;
  };
  const Row rows[] = {{"Right", "پاسخ درست", 650.f, &c.ui.resultRight, &P::right},
                      {"Wrong", "پاسخ نادرست", 750.f, &c.ui.resultWrong, &P::wrong},
                      {"Total", "امتیاز", 850.f, &c.ui.resultTotal, &P::cardTitle}};
  for (const Row& r : rows) {
    auto& row = look::place(panel, r.name, {0.f, r.y}, {760.f, 90.f});
    // In the 760 wide row the label spans x -40 to 380 and the value -380 to -120. Each is aligned
    // to its outer edge, so longer text grows inward.
    auto& label =
        text(row, "Label", r.label, {170.f, 45.f}, {420.f, 80.f}, 46, &P::cardText, false);
    label.hAlign = engine::Text::HAlign::Right;
    auto& value = text(row, "Value", "۰", {-250.f, 45.f}, {260.f, 80.f}, 54, r.color, true);
    value.hAlign = engine::Text::HAlign::Left;
    *r.out = &value;
  }
  auto& prize = look::place(panel, "Prize", {0.f, 970.f}, {860.f, 110.f});
  c.ui.prize = &prize;
  look::addPicture(prize, "Coin", look::artPath("coin"), {330.f, 55.f}, {100.f, 100.f}, look::kGold)
      .raycastEnabled = false;
  c.ui.prizeText = &text(prize, "Label", "", {-60.f, 55.f}, {460.f, 100.f}, 58, &P::prize, true);

  auto& end = result.addChild("EndButtons");
  end.rect.stretch();
  c.ui.endButtons = &end;
  look::addButton(end, "Back", "بازگشت به مأموریت روزانه", {0.f, 1400.f}, {700.f, 170.f},
                  ButtonStyle::Primary, [ctl] { ctl->GoToDailyMissionScene(); });
  look::addButton(end, "Restart", "تمرین دوباره", {230.f, 1710.f}, {420.f, 140.f},
                  ButtonStyle::Accent, [ctl] { ctl->RestartGame(); });
  auto& cache =
      look::addButton(end, "DeleteCache", "پاک کردن تصویرها", {-230.f, 1710.f}, {420.f, 140.f},
                      ButtonStyle::Secondary, [ctl] { ctl->DeleteCache(); });
  c.ui.cacheButton = &cache;
  // Relies on addButton naming its caption node "Label". Without such a child the pointer is null,
  // so users of cacheButtonText must check it.
  c.ui.cacheButtonText = cache.node().child("Label")
                             ? cache.node().child("Label")->getComponent<engine::Text>()
                             : nullptr;
}

// Loading has no shade, while the error and refused panels lie on one that holds back taps. The
// error text starts empty for the controller to fill; the refused panel has ready wording, and its
// title and text are kept in c.ui so they can be replaced.
void buildPanels(engine::Node& canvas, Controller& c) {
  Controller* ctl = &c;
  auto& loading = canvas.addChild("Loading");
  loading.rect.stretch();
  c.ui.loading = &loading;
  auto& spin = look::place(loading, "Spinner", {0.f, 820.f}, {160.f, 160.f});
  spin.addComponent<engine::Image>(look::artPath("coin")).raycastEnabled = false;
  spin.addComponent<Spinner>();
  shadowedText(loading, "Label", "در حال دریافت آزمون…", {0.f, 1000.f}, {800.f, 90.f}, 52,
               &P::heading, true);

  auto& error = shadeLayer(canvas, "ErrorPanel");
  c.ui.errorPanel = &error;
  auto& error_card = card(error, "Card", {0.f, 900.f}, {900.f, 720.f});
  text(error_card, "Title", "خطا در دریافت آزمون", {0.f, 100.f}, {800.f, 100.f}, 60, &P::wrong,
       true);
  c.ui.errorText =
      &text(error_card, "Text", "", {0.f, 280.f}, {780.f, 200.f}, 44, &P::cardText, false, true);
  look::addButton(error_card, "Retry", "تلاش دوباره", {0.f, 470.f}, {520.f, 160.f},
                  ButtonStyle::Primary, [ctl] { ctl->RetryDownload(); });
  look::addButton(error_card, "Back", "بازگشت", {0.f, 630.f}, {420.f, 130.f},
                  ButtonStyle::Secondary, [ctl] { ctl->GoToDailyMissionScene(); });

  auto& refused = shadeLayer(canvas, "RefusedPanel");
  c.ui.refusedPanel = &refused;
  auto& refused_card = card(refused, "Card", {0.f, 900.f}, {900.f, 620.f});
  c.ui.refusedTitle = &text(refused_card, "Title", "آزمون امروز را داده‌اید",
                            {0.f, 110.f}, {800.f, 100.f}, 58, &P::cardTitle, true);
  // clang-format off
  c.ui.refusedText = &text(refused_card, "Text",
      "هر آزمون یک بار برگزار می‌شود. فردا به آزمون تازه سر بزنید.",
      {0.f, 300.f}, {780.f, 200.f}, 44, &P::cardText, false, true);
  // clang-format on
  look::addButton(refused_card, "Back", "بازگشت", {0.f, 510.f}, {420.f, 140.f},
                  ButtonStyle::Primary, [ctl] { ctl->GoToDailyMissionScene(); });
}

}  // namespace

void BuildExamScene(engine::Scene& scene) {
  auto& canvas = scene.root().addChild("Canvas");
  canvas.rect.stretch();
  addBackdrop(canvas, "bg_wordstack");

  auto& controllers = scene.root().addChild("ExamController");
  // Created before the views, because the build functions store into its ui and capture its
  // address.
  auto& c = controllers.addComponent<Controller>();
  CategoryFormat daily;
  daily.CategoryName = "آزمون روزانه";
  daily.Mode = DownloadMode::Online;
  daily.OfflineFile = "exam/offline.json";
  daily.HighscorePref = "ExamHighscore";
  c.categories.push_back(daily);
  controllers.addComponent<ExamStatePublisher>();

  // The follower's callback below outlives this function, and its shared copy keeps the registered
  // parts list alive. building_paint is a bare pointer to the same object for the helpers, cleared
  // after the builds so that it cannot be left dangling.
  auto paint = std::make_shared<PalettePaint<P>>(&examPalette);
  building_paint = paint.get();
  buildGame(canvas, c);
  buildResult(canvas, c);
  buildPanels(canvas, c);
  building_paint = nullptr;
  // The palette is applied first and FollowContrast second, so colours the controller manages,
  // such as the clock's, can be set after the general repaint.
  canvas.addComponent<ContrastFollower>([paint, &c](bool high) {
    paint->apply(high);
    c.FollowContrast();
  });
}

}  // namespace quillo::exam
