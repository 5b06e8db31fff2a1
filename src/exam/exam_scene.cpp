#include "exam/exam_scene.hpp"

#include <string>

#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "exam/exam_controller.hpp"
#include "exam/exam_driver.hpp"
#include "framework/dialog_look.hpp"
#include "framework/persian_label.hpp"
#include "framework/scene_look.hpp"

namespace quillo::exam {
namespace {

using look::ButtonStyle;

// Opaque on purpose: the software renderer blends a translucent rect pixel
// by pixel. The cover over a paused question also hides it, so the stopped
// clock gives no time to think.
constexpr engine::Color kCard{253, 247, 236, 255};
constexpr engine::Color kCardShade{24, 16, 52, 255};

engine::Node& card(engine::Node& parent, std::string name, engine::Vec2 center, engine::Vec2 size) {
  auto& n = look::place(parent, std::move(name), center, size);
  n.addComponent<engine::Image>(kCard).raycastEnabled = false;
  return n;
}

engine::Node& shadeLayer(engine::Node& parent, std::string name) {
  auto& n = parent.addChild(std::move(name));
  n.rect.stretch();
  n.addComponent<engine::Image>(kCardShade);  // stops taps reaching the game
  return n;
}

Controller::Bar answerBar(engine::Node& parent, std::string name, engine::Vec2 center,
                          engine::Vec2 size, int font, std::function<void()> on_click) {
  Controller::Bar bar;
  auto& n = look::place(parent, std::move(name), center, size);
  bar.node = &n;
  bar.image = &n.addComponent<engine::Image>(std::string("art/button_violet.svg"));
  bar.button = &n.addComponent<engine::Button>(std::move(on_click));
  bar.text = &look::addText(n, "Label", "", {0.f, size.y / 2.f - 4.f},
                            {size.x - 70.f, size.y - 24.f}, font, look::kWhite, true, true);
  return bar;
}

void buildGame(engine::Node& canvas, Controller& c) {
  auto& game = canvas.addChild("Game");
  game.rect.stretch();
  c.ui.game = &game;
  Controller* ctl = &c;

  auto& pause = look::addIconButton(game, "Pause", "icon_back", "توقف", {-440.f, 110.f}, 130.f,
                                    [ctl] { ctl->PauseGame(); });
  (void)pause;
  c.ui.categoryLabel = &look::addShadowedText(game, "Category", "", {40.f, 100.f}, {560.f, 90.f},
                                              50, look::kWhite, true);
  c.ui.scoreLabel = &look::addShadowedText(game, "Score", "", {330.f, 200.f}, {380.f, 80.f}, 44,
                                           look::kGold, true);
  c.ui.livesLabel = &look::addShadowedText(game, "Lives", "", {-330.f, 200.f}, {320.f, 80.f}, 44,
                                           engine::Color{255, 150, 160, 255}, true);
  c.ui.stepLabel = &look::addShadowedText(game, "Step", "", {0.f, 290.f}, {560.f, 70.f}, 40,
                                          look::kWhite, false);
  auto& timer = look::place(game, "Timer", {0.f, 200.f}, {190.f, 120.f});
  timer.addComponent<engine::Image>(kCard).raycastEnabled = false;
  c.ui.timer = &timer;
  c.ui.timerLabel =
      &look::addText(timer, "Label", "", {0.f, 60.f}, {180.f, 110.f}, 76, look::kInk, true);
  c.ui.unscoredNote = &look::addText(game, "Unscored", "این دور امتیاز و سکه ندارد", {0.f, 355.f},
                                     {800.f, 60.f}, 36, engine::Color{255, 220, 150, 255}, true);

  auto& question_card = card(game, "QuestionCard", {0.f, 770.f}, {1000.f, 780.f});
  c.ui.questionText = &look::addText(question_card, "Question", "", {0.f, 390.f}, {900.f, 700.f},
                                     64, look::kInk, true, true);
  auto& picture = look::place(question_card, "Picture", {0.f, 290.f}, {900.f, 520.f});
  c.ui.picture = &picture;
  c.ui.pictureImage = &picture.addComponent<engine::Image>();
  c.ui.pictureImage->raycastEnabled = false;
  c.ui.sideText = &look::addText(question_card, "SideText", "", {0.f, 665.f}, {920.f, 210.f}, 46,
                                 look::kInk, true, true);
  auto& wait = look::place(question_card, "PictureWait", {0.f, 390.f}, {900.f, 300.f});
  auto& spin = look::place(wait, "Spinner", {0.f, 90.f}, {120.f, 120.f});
  spin.addComponent<engine::Image>(look::artPath("coin")).raycastEnabled = false;
  spin.addComponent<Spinner>();
  look::addText(wait, "Label", "در حال دریافت تصویر…", {0.f, 220.f}, {800.f, 80.f}, 44, look::kInk,
                false);
  c.ui.pictureWait = &wait;

  // True or false.
  auto& tof = game.addChild("ToF");
  tof.rect.stretch();
  c.ui.tofGroup = &tof;
  c.ui.tofHeading = &look::addShadowedText(tof, "Heading", "", {0.f, 1260.f}, {900.f, 90.f}, 54,
                                           look::kWhite, true);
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
  for (int i = 0; i < 4; ++i) {
    c.ui.answers[static_cast<std::size_t>(i)] =
        answerBar(full, "Answer" + std::to_string(i), {0.f, 1260.f + 165.f * static_cast<float>(i)},
                  {960.f, 145.f}, 48, [ctl, i] { ctl->MultipleChoiceAnswer(i); });
  }
  auto& grid = game.addChild("ShortAnswers");
  grid.rect.stretch();
  c.ui.shortAnswerParent = &grid;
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
  c.ui.explanationButton = &why.node();

  auto& explain = shadeLayer(game, "ExplanationPanel");
  c.ui.explanationPanel = &explain;
  auto& explain_card = card(explain, "Card", {0.f, 900.f}, {940.f, 760.f});
  look::addText(explain_card, "Title", "توضیح پاسخ", {0.f, 80.f}, {800.f, 90.f}, 56, look::kHeader,
                true);
  c.ui.explanationText = &look::addText(explain_card, "Text", "", {0.f, 370.f}, {840.f, 460.f}, 46,
                                        look::kInk, false, true);
  look::addButton(explain_card, "Close", "بستن", {0.f, 670.f}, {420.f, 140.f},
                  ButtonStyle::Secondary, [ctl] { ctl->ToggleExplanationPanel(false); });

  auto& pause_panel = shadeLayer(game, "PausePanel");
  c.ui.pausePanel = &pause_panel;
  auto& pause_card = card(pause_panel, "Card", {0.f, 960.f}, {860.f, 820.f});
  look::addText(pause_card, "Title", "آزمون متوقف شد", {0.f, 110.f}, {760.f, 100.f}, 62,
                look::kHeader, true);
  look::addButton(pause_card, "Resume", "ادامه‌ی آزمون", {0.f, 300.f}, {560.f, 170.f},
                  ButtonStyle::Primary, [ctl] { ctl->ResumeGame(); });
  look::addButton(pause_card, "Restart", "شروع دوباره", {0.f, 500.f}, {480.f, 150.f},
                  ButtonStyle::Accent, [ctl] { ctl->RestartGame(); });
  look::addButton(pause_card, "Exit", "خروج از آزمون", {0.f, 690.f}, {480.f, 150.f},
                  ButtonStyle::Danger, [ctl] { ctl->GoToDailyMissionScene(); });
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
      &look::addText(panel, "Category", "", {0.f, 90.f}, {860.f, 100.f}, 64, look::kHeader, true);
  for (int i = 0; i < 3; ++i) {
    auto& slot = look::place(panel, "Star" + std::to_string(i + 1),
                             {220.f - 220.f * static_cast<float>(i), 270.f}, {180.f, 180.f});
    auto& back =
        slot.addComponent<engine::Image>(look::artPath("star"), engine::Color{120, 110, 140, 110});
    back.preserveAspect = true;
    back.raycastEnabled = false;
    auto& fill = look::place(slot, "Fill", {0.f, 90.f}, {180.f, 180.f});
    auto& img = fill.addComponent<engine::Image>(look::artPath("star"));
    img.preserveAspect = true;
    img.raycastEnabled = false;
    img.fillMethod = engine::Image::FillMethod::Horizontal;
    img.fillOrigin = engine::Image::FillOrigin::Right;
    img.fillAmount = 0.f;
    c.ui.stars[static_cast<std::size_t>(i)] = &img;
  }
  c.ui.resultScore =
      &look::addText(panel, "Score", "", {0.f, 440.f}, {860.f, 90.f}, 60, look::kInk, true);
  c.ui.resultBest =
      &look::addText(panel, "Best", "", {0.f, 530.f}, {860.f, 70.f}, 42, look::kGrey, false);
  struct Row {
    const char* name;
    const char* label;
    float y;
    engine::Text** out;
    engine::Color color;
  };
  const Row rows[] = {{"Right", "پاسخ درست", 650.f, &c.ui.resultRight, look::kGreen},
                      {"Wrong", "پاسخ نادرست", 750.f, &c.ui.resultWrong, look::kRed},
                      {"Total", "امتیاز", 850.f, &c.ui.resultTotal, look::kHeader}};
  for (const Row& r : rows) {
    auto& row = look::place(panel, r.name, {0.f, r.y}, {760.f, 90.f});
    auto& label =
        look::addText(row, "Label", r.label, {170.f, 45.f}, {420.f, 80.f}, 46, look::kInk, false);
    label.hAlign = engine::Text::HAlign::Right;
    auto& value =
        look::addText(row, "Value", "۰", {-250.f, 45.f}, {260.f, 80.f}, 54, r.color, true);
    value.hAlign = engine::Text::HAlign::Left;
    *r.out = &value;
  }
  auto& prize = look::place(panel, "Prize", {0.f, 970.f}, {860.f, 110.f});
  c.ui.prize = &prize;
  look::addPicture(prize, "Coin", look::artPath("coin"), {330.f, 55.f}, {100.f, 100.f}, look::kGold)
      .raycastEnabled = false;
  c.ui.prizeText =
      &look::addText(prize, "Label", "", {-60.f, 55.f}, {460.f, 100.f}, 58, look::kGold, true);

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
  c.ui.cacheButtonText = cache.node().child("Label")
                             ? cache.node().child("Label")->getComponent<engine::Text>()
                             : nullptr;
}

void buildPanels(engine::Node& canvas, Controller& c) {
  Controller* ctl = &c;
  auto& loading = canvas.addChild("Loading");
  loading.rect.stretch();
  c.ui.loading = &loading;
  auto& spin = look::place(loading, "Spinner", {0.f, 820.f}, {160.f, 160.f});
  spin.addComponent<engine::Image>(look::artPath("coin")).raycastEnabled = false;
  spin.addComponent<Spinner>();
  look::addShadowedText(loading, "Label", "در حال دریافت آزمون…", {0.f, 1000.f}, {800.f, 90.f}, 52,
                        look::kWhite, true);

  auto& error = shadeLayer(canvas, "ErrorPanel");
  c.ui.errorPanel = &error;
  auto& error_card = card(error, "Card", {0.f, 900.f}, {900.f, 720.f});
  look::addText(error_card, "Title", "خطا در دریافت آزمون", {0.f, 100.f}, {800.f, 100.f}, 60,
                look::kRed, true);
  c.ui.errorText = &look::addText(error_card, "Text", "", {0.f, 280.f}, {780.f, 200.f}, 44,
                                  look::kInk, false, true);
  look::addButton(error_card, "Retry", "تلاش دوباره", {0.f, 470.f}, {520.f, 160.f},
                  ButtonStyle::Primary, [ctl] { ctl->RetryDownload(); });
  look::addButton(error_card, "Back", "بازگشت", {0.f, 630.f}, {420.f, 130.f},
                  ButtonStyle::Secondary, [ctl] { ctl->GoToDailyMissionScene(); });

  auto& refused = shadeLayer(canvas, "RefusedPanel");
  c.ui.refusedPanel = &refused;
  auto& refused_card = card(refused, "Card", {0.f, 900.f}, {900.f, 620.f});
  c.ui.refusedTitle =
      &look::addText(refused_card, "Title", "آزمون امروز را داده‌اید",
                     {0.f, 110.f}, {800.f, 100.f}, 58, look::kHeader, true);
  // clang-format off
  c.ui.refusedText = &look::addText(refused_card, "Text",
      "هر آزمون یک بار برگزار می‌شود. فردا به آزمون تازه سر بزنید.",
      {0.f, 300.f}, {780.f, 200.f}, 44, look::kInk, false, true);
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
  auto& c = controllers.addComponent<Controller>();
  CategoryFormat daily;
  daily.CategoryName = "آزمون روزانه";
  daily.Mode = DownloadMode::Online;
  daily.OfflineFile = "exam/offline.json";
  daily.HighscorePref = "ExamHighscore";
  c.categories.push_back(daily);
  controllers.addComponent<ExamStatePublisher>();

  buildGame(canvas, c);
  buildResult(canvas, c);
  buildPanels(canvas, c);
}

}  // namespace quillo::exam
