#include "exam/exam_controller.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/random.hpp"
#include "engine/render/resources.hpp"
#include "engine/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "exam/exam_palette.hpp"
#include "framework/back_key.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"
#include "framework/persian_label.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "platform/http_transport.hpp"
#include "platform/settings.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "text/digits.hpp"

namespace quillo::exam {
namespace {

constexpr const char* kBarArt = "art/button_violet.svg";
constexpr const char* kRightArt = "art/button_green.svg";
constexpr const char* kWrongArt = "art/button_red.svg";
// Shipped pictures live beside the shipped question file.
constexpr const char* kOfflineImages = "exam/Images/";

engine::Time& clock() {
  return engine::App::get().time();
}

std::string num(std::int64_t v) {
  return text::displayNumber(v);
}

// Grows a button from nothing, after the ones before it.
void popIn(engine::Node* n, double delay_sec, double duration_sec) {
  if (!n) {
    return;
  }
  // Shrunk at once, not when the tween begins, so the button stays invisible during its delay
  // instead of showing at full size and then jumping.
  n->rect.localScale = {0.f, 0.f};
  engine::Tweener::of(*n).scaleTo(1.f, duration_sec).delay(delay_sec);
}

void show(engine::Node* n, bool on) {
  if (n) {
    n->setActive(on);
  }
}

// The quiz's own switches, each 1 (on, the default) or 0; anything else is
// put back to on.
bool readSwitch(const char* key) {
  auto& plain = platform::Settings::current().plain();
  const int v = plain.getInt(key, 1);
  if (v != 0 && v != 1) {
    plain.setInt(key, 1);
    return true;
  }
  return v == 1;
}

}  // namespace

// Takes width over height. The limits sit just under the exact ratios, so rounding cannot push a
// matching screen down a class: 800 by 1280 gives 0.625, which passes 0.624 and returns _10x16,
// while 1080 by 1920 gives 0.5625 and falls to Default.
Controller::AspectRatios Controller::AspectFor(float r) {
  if (r >= 0.749f) {
    return AspectRatios::_3x4;
  }
  if (r >= 0.666f) {
    return AspectRatios::_2x3;
  }
  if (r >= 0.624f) {
    return AspectRatios::_10x16;
  }
  return AspectRatios::Default;
}

void Controller::awake() {
  // The first controller keeps the shared pointer. onDestroy() clears it only if it points to this
  // object, so a second controller neither takes it over nor wipes it.
  if (!instance) {
    instance = this;
  }
  const auto& config = engine::App::get().config();
  aspect_ = AspectFor(static_cast<float>(config.window_width) /
                      static_cast<float>(std::max(1, config.window_height)));
  sound_on_ = readSwitch("SoundState");
  // Kept in range for the phone; the desktop has no vibration to switch.
  readSwitch("VibrationState");
  cache_ = std::make_unique<ImageCache>(ImageCache::DefaultFolder());
  download_ = std::make_unique<ExamDownload>(platform::defaultHttp());
  ImageFetcher::Settings fs;
  fs.timeout_sec = DownloadTimeout;
  fetcher_ = std::make_unique<ImageFetcher>(*cache_, platform::defaultHttp(), fs);
}

void Controller::onDestroy() {
  if (fetcher_) {
    fetcher_->Stop();
  }
  // The download's callback captures this, so the download is cancelled before the controller goes
  // away.
  if (download_) {
    download_->Cancel();
  }
  if (instance == this) {
    instance = nullptr;
  }
}

void Controller::start() {
  ShowSwitches();
  show(ui.game, false);
  show(ui.result, false);
  show(ui.pausePanel, false);
  show(ui.explanationPanel, false);
  show(ui.errorPanel, false);
  show(ui.refusedPanel, false);
  GameDataController* data = GameDataController::instance;
  // Without a GameDataController the number becomes 0, which the check below refuses like any
  // other number that is not positive.
  exam_number_ = data ? data->lastUserExamNumber : 0;
  exam_url_ = data ? data->examUrl : std::string();
  // The daily-mission scene opens the exam once a day; a second way in (an
  // old shortcut, the back stack) must not replay a scored exam.
  if (exam_number_ <= 0 || exam_number_ == CurrencyHandler::GetUserlastUserExamNumber()) {
    spdlog::info("exam: exam {} is already taken or not open; nothing to play", exam_number_);
    // Only the case of no exam gets new wording here; for an exam already taken the panel keeps
    // the text it has.
    if (exam_number_ <= 0 && ui.refusedTitle && ui.refusedText) {
      setPersianText(*ui.refusedTitle, "آزمونی برای امروز نیست");
      setPersianText(
          *ui.refusedText,
          "از صفحه‌ی مأموریت روزانه به آزمون امروز بروید.");
    }
    ShowView(View::Refused);
    return;
  }
  if (!SkipCategoriesDisplay) {
    spdlog::info("exam: the category list is not offered; the single category is played");
  }
  const CategoryFormat* category = GetSingleCategory(categories, LanguageList::English);
  if (!category) {
    ShowError("no category to play");
    return;
  }
  LoadCategory(*category);
}

void Controller::ShowSwitches() {
  if (ui.soundIcon) {
    ui.soundIcon->sprite =
        look::contrastArt(look::artPath(sound_on_ ? "icon_sound_on" : "icon_sound_off"),
                          DisplaySettings::HighContrast());
  }
}

void Controller::ToggleSound() {
  sound_on_ = !sound_on_;
  platform::Settings::current().plain().setInt("SoundState", sound_on_ ? 1 : 0);
  Sound::Click();
  ShowSwitches();
}

// Other methods gate on view_: OnDownloaded() acts only in Loading, RetryDownload() only in Error
// and Continue() only in Game. Leaving Game also closes the panels that lie over it and lifts the
// pause.
void Controller::ShowView(View view) {
  view_ = view;
  show(ui.loading, view == View::Loading);
  show(ui.errorPanel, view == View::Error);
  show(ui.refusedPanel, view == View::Refused);
  show(ui.game, view == View::Game);
  show(ui.result, view == View::Result);
  if (view != View::Game) {
    show(ui.pausePanel, false);
    show(ui.explanationPanel, false);
    paused_ = false;
  }
}

void Controller::ShowError(const std::string& why) {
  error_ = why;
  spdlog::error("exam: cannot start the exam: {}", why);
  if (ui.errorText) {
    setPersianText(*ui.errorText,
                   "آزمون دریافت نشد. اتصال اینترنت را بررسی کنید یا کمی بعد دوباره تلاش کنید.");
  }
  ShowView(View::Error);
}

void Controller::LoadCategory(const CategoryFormat& format) {
  is_hybrid_ = false;
  // Works on a copy, because a hybrid load rewrites current_.Mode to record which source was used;
  // the configured category keeps its own mode.
  current_ = format;
  if (current_.Mode == DownloadMode::Offline) {
    ShowView(View::Loading);
    if (!ParseOffline()) {
      ShowError("the shipped exam cannot be read");
    }
    return;
  }
  StartDownload(current_.Mode == DownloadMode::Hybrid);
}

void Controller::StartDownload(bool hybrid) {
  is_hybrid_ = hybrid;
  // Set before the download starts, since OnDownloaded() drops a result that arrives in any view
  // but Loading.
  ShowView(View::Loading);
  error_.clear();
  spdlog::info("exam: downloading exam {} from {}", exam_number_, exam_url_);
  download_->Start(exam_url_, DownloadTimeout,
                   [this](const ExamDownload::Result& r) { OnDownloaded(r); });
}

void Controller::RetryDownload() {
  if (view_ != View::Error) {
    return;
  }
  Sound::Click();
  LoadCategory(current_);
}

void Controller::OnDownloaded(const ExamDownload::Result& result) {
  if (view_ != View::Loading) {
    return;  // the player has left the loading view
  }
  if (result.ok()) {
    // From here on Mode names the source really used. Online makes PrepareGame() fetch pictures
    // and LoadQuestion() look in the cache; Offline, set in the fallback below, makes
    // LoadQuestion() look in the shipped folder. is_hybrid_ stays true, so RestartGame() can still
    // tell that a fallback happened.
    if (is_hybrid_) {
      current_.Mode = DownloadMode::Online;
    }
    if (result.file.skipped > 0) {
      spdlog::warn("exam: {} questions of the file were left out", result.file.skipped);
    }
    ParseJSON(result.file.questions);
    return;
  }
  spdlog::error("exam: the exam download failed: {}", result.error);
  if (is_hybrid_) {
    current_.Mode = DownloadMode::Offline;
    if (ParseOffline()) {
      return;
    }
  }
  // When the shipped fallback fails as well, the download's error is still the one kept in error_.
  ShowError(result.error);
}

// Returns true only after the game has been prepared. A missing or unreadable file returns false
// before the run is touched, and the caller decides which error to show.
bool Controller::ParseOffline() {
  auto text = engine::App::get().resources().text(current_.OfflineFile);
  if (!text) {
    spdlog::error("exam: the shipped exam {} is missing", current_.OfflineFile);
    return false;
  }
  QuestionFileResult file = parseQuestionFile(*text);
  if (!file.ok()) {
    spdlog::error("exam: the shipped exam {}: {}", current_.OfflineFile, file.error);
    return false;
  }
  ParseJSON(std::move(file.questions));
  return true;
}

// Receives questions that are already parsed. questions_ keeps the whole list, so that
// RestartGame() can prepare another run without loading anything.
void Controller::ParseJSON(std::vector<QuestionFormat> questions) {
  questions_ = std::move(questions);
  PrepareGame();
  // Taken as soon as it is read: leaving before the first answer does not
  // open it again.
  CurrencyHandler::SetUserlastUserExamNumber(exam_number_);
  spdlog::info("exam: exam {} marked taken ({} questions)", exam_number_, questions_.size());
}

RunRules Controller::Rules() const {
  RunRules r;
  r.enableTimer = EnableTimer;
  // The category's own amount counts only when its flag is set: with CustomTimerAmount false, a
  // TimerAmount of 30 is ignored and UniversalTimerAmount is used. Lives work the same way.
  r.timerSec = current_.CustomTimerAmount ? current_.TimerAmount : UniversalTimerAmount;
  r.enableLives = EnableLives;
  r.lives = current_.CustomLivesAmount ? current_.LivesCount : UniversalLivesAmount;
  r.stepPoints = levelStepPoint;
  r.pointsPerQuestion = PointsPerQuestion;
  r.limitQuestions = current_.LimitQuestions;
  r.questionLimit = current_.QuestionLimit;
  r.shuffleQuestions = current_.ShuffleQuestions;
  r.shuffleAnswers = current_.ShuffleAnswers;
  // Passes the number of answer bars, which is four, as the limit on choices, because a choice
  // without a bar could not be shown or tapped.
  r.maxChoices = static_cast<int>(ui.answers.size());
  return r;
}

void Controller::PrepareGame() {
  // Only the first run of an exam counts for the league and the coins.
  rewards_ = ExamRewards(!scored_done_);
  // Set only after rewards_ has read the old value: the first run is built as scored, and a
  // restart finds true here and is built as unscored.
  scored_done_ = true;
  ++runs_prepared_;
  run_.Prepare(questions_, Rules(), [](std::size_t lo, std::size_t hi) {
    return static_cast<std::size_t>(
        engine::Random::shared().range(static_cast<int>(lo), static_cast<int>(hi)));
  });
  paused_ = false;
  // A negative time means that no result count-up is running. The figures below are zeroed with
  // it, so the next result screen counts up from the start again.
  result_time_ = -1.0;
  prize_paid_ = 0;
  prize_shown_ = false;
  shown_right_ = shown_wrong_ = shown_total_ = 0;
  star_fills_ = {};
  if (ui.categoryLabel) {
    setPersianText(*ui.categoryLabel, current_.CategoryName);
  }
  if (ui.unscoredNote) {
    ui.unscoredNote->node().setActive(!rewards_.Scored());
  }
  if (current_.Mode == DownloadMode::Online) {
    std::vector<std::string> links;
    // Collects only pictures this run can ask for. The limit is used as a last index, inclusive: a
    // value of 9 covers indexes 0 to 9, ten questions.
    for (int i = 0; i <= run_.QuestionsLimit(); ++i) {
      const QuestionFormat& q = run_.Questions()[static_cast<std::size_t>(i)];
      if (q.HasImage()) {
        links.push_back(q.Image);
      }
    }
    fetcher_->Start(links);
  }
  // The view has to be Game before LoadQuestion() runs. A picture that fails at once goes through
  // SkipQuestion() to Continue(), which returns early in any other view and would leave the run
  // stuck on that question.
  ShowView(View::Game);
  show(ui.postButtons, false);
  show(ui.explanationPanel, false);
  UpdateScore();
  UpdateLives();
  show(ui.timer, EnableTimer);
  LoadQuestion();
}

void Controller::UpdateScore() {
  if (ui.scoreLabel) {
    setPersianText(*ui.scoreLabel, "امتیاز: " + num(run_.Score()));
  }
}

// Sets colours only and leaves the texts alone, so it can be called in the middle of a question.
// The heading's colour comes from tof_right_, the outcome OnAnswered() stored; the timer's uses
// the same limit of 5 seconds as UpdateTimer().
void Controller::FollowContrast() {
  const ExamPalette& p = examPalette(DisplaySettings::HighContrast());
  if (ui.tofHeading) {
    ui.tofHeading->color = tof_right_ ? p.rightHeading : p.wrongHeading;
  }
  if (ui.timerLabel) {
    ui.timerLabel->color = run_.TimeLeft() <= 5 ? p.timerLate : p.cardText;
  }
}

void Controller::UpdateTimer() {
  if (ui.timerLabel) {
    const ExamPalette& p = examPalette(DisplaySettings::HighContrast());
    ui.timerLabel->color = run_.TimeLeft() <= 5 ? p.timerLate : p.cardText;
    setPersianText(*ui.timerLabel, num(run_.TimeLeft()));
  }
}

void Controller::UpdateLives() {
  if (ui.livesLabel) {
    ui.livesLabel->node().setActive(EnableLives);
    setPersianText(*ui.livesLabel, "جان: " + num(run_.LivesLeft()));
  }
}

// ShowAnswers() fills the bars and OnAnswered() marks them through this one choice, so both work
// on the same set as long as ShortLayout() does not change during a question.
const std::array<Controller::Bar, 4>& Controller::ActiveBars() const {
  return ShortLayout() ? ui.shortAnswers : ui.answers;
}

bool Controller::PostButtonsShown() const {
  return ui.postButtons && ui.postButtons->activeSelf();
}

bool Controller::EndButtonsShown() const {
  return ui.endButtons && ui.endButtons->activeSelf();
}

bool Controller::ToFQuestion() const {
  // The order of the tests matters: Current() is asked only once the run is known to be open and
  // to have questions.
  return !run_.Over() && run_.QuestionsInFile() > 0 && run_.Current().isToF;
}

void Controller::LoadQuestion() {
  // All question widgets are hidden first; each path below then shows just what it needs, so
  // nothing of the previous question remains.
  show(ui.questionText ? &ui.questionText->node() : nullptr, false);
  show(ui.sideText ? &ui.sideText->node() : nullptr, false);
  show(ui.picture, false);
  show(ui.pictureWait, false);
  show(ui.tofGroup, false);
  show(ui.answerParent, false);
  show(ui.shortAnswerParent, false);
  waiting_for_image_ = false;
  picture_path_.clear();
  second_acc_ = 0.0;
  ticking_ = false;
  // Negative means no delay is pending; update() counts down only from zero or more.
  post_delay_left_ = -1.0;
  if (ui.stepLabel) {
    // Counted against the questions asked, which a limit can make fewer than the file's.
    setPersianText(*ui.stepLabel,
                   "پرسش " + num(run_.CurrentQuestion() + 1) + " از " + num(run_.QuestionsToAsk()));
  }
  UpdateTimer();
  const QuestionFormat& q = run_.Current();
  if (!q.HasImage()) {
    ShowQuestionText(false);
    ShowAnswers();
    return;
  }
  if (current_.Mode != DownloadMode::Online) {
    // The name comes from the question file and is joined to a folder path, so it is checked
    // first. A refused name costs only the picture and the question is still asked, whereas a
    // picture that does not load skips the question.
    if (!isSafeResourceName(q.Image)) {
      spdlog::warn("exam: picture name \"{}\" is not allowed; shown without it", q.Image);
      ShowQuestionText(false);
      ShowAnswers();
      return;
    }
    if (!ShowPicture(std::string(kOfflineImages) + q.Image, std::string())) {
      // Nothing may follow this call but the return: it may already have loaded the next question,
      // and showing text or answers here would disturb that one.
      SkipQuestion();
      return;
    }
    ShowQuestionText(true);
    ShowAnswers();
    return;
  }
  if (cache_->Has(q.Image)) {
    if (!ShowPicture(cache_->PathFor(q.Image).string(), q.Image)) {
      SkipQuestion();
      return;
    }
    ShowQuestionText(true);
    ShowAnswers();
    return;
  }
  // The picture is still to come. Neither text nor answers are shown and the countdown stands
  // still until CheckPicture(), called once a second from update(), either shows the picture or
  // gives up.
  waiting_for_image_ = true;
  waiting_url_ = q.Image;
  image_checks_ = 0;
  image_check_acc_ = 0.0;
  show(ui.pictureWait, true);
}

void Controller::CheckPicture() {
  ++image_checks_;
  if (cache_->Has(waiting_url_)) {
    waiting_for_image_ = false;
    show(ui.pictureWait, false);
    if (!ShowPicture(cache_->PathFor(waiting_url_).string(), waiting_url_)) {
      SkipQuestion();
      return;
    }
    ShowQuestionText(true);
    ShowAnswers();
    return;
  }
  // The cache is looked at first, so a picture that arrives by the last check is still used. With
  // a DownloadTimeout of 10, for example, ten checks may come up empty and the eleventh gives up,
  // about eleven seconds after the wait began.
  if (fetcher_->IsFaulty(waiting_url_) || image_checks_ > DownloadTimeout) {
    spdlog::warn("exam: picture {} did not come; question {} is skipped", waiting_url_,
                 run_.CurrentQuestion() + 1);
    waiting_for_image_ = false;
    show(ui.pictureWait, false);
    SkipQuestion();
  }
}

// Asking for the aspect ratio doubles as the loading test, and the widget is changed only after it
// succeeds. An empty url marks a shipped picture, which has no cache entry to remove.
bool Controller::ShowPicture(const std::string& path, const std::string& url) {
  auto& res = engine::App::get().resources();
  // A file written since the last look is read afresh.
  res.forget(path);
  const std::optional<float> aspect = res.spriteAspect(path);
  if (!aspect) {
    spdlog::error("exam: picture {} does not load", path);
    if (!url.empty()) {
      // Deleted so that the next run fetches it again rather than trust it.
      res.forget(path);
      cache_->Remove(url);
    }
    return false;
  }
  picture_path_ = path;
  if (ui.pictureImage) {
    ui.pictureImage->sprite = path;
    ui.pictureImage->preserveAspect = true;
  }
  show(ui.picture, true);
  return true;
}

void Controller::ShowQuestionText(bool beside_picture) {
  engine::Text* t = beside_picture ? ui.sideText : ui.questionText;
  if (t) {
    setPersianText(*t, run_.Current().Question);
    t->node().setActive(true);
  }
}

void Controller::SkipQuestion() {
  // Continue() does nothing while the question is open, so it is closed here first. Continue() may
  // then load a question whose picture fails too and come back here, until one can be shown or the
  // run ends.
  run_.SkipCurrent();
  Continue();
}

void Controller::ShowAnswers() {
  const QuestionFormat& q = run_.Current();
  if (q.isToF) {
    show(ui.tofGroup, true);
    show(ui.tofHeading ? &ui.tofHeading->node() : nullptr, false);
    for (std::size_t i = 0; i < ui.tof.size(); ++i) {
      Bar& b = ui.tof[i];
      // Undoes what OnAnswered() left from an earlier true/false question: a hidden button,
      // disabled buttons and the green art.
      show(b.node, true);
      if (b.button) {
        b.button->setInteractable(true);
      }
      if (b.image) {
        b.image->sprite = look::contrastArt(kBarArt, DisplaySettings::HighContrast());
      }
      popIn(b.node, 0.1 * static_cast<double>(i), 0.2);
    }
  } else {
    show(ShortLayout() ? ui.shortAnswerParent : ui.answerParent, true);
    const auto& bars = ActiveBars();
    const auto& choices = run_.Choices();
    for (std::size_t i = 0; i < bars.size(); ++i) {
      const Bar& b = bars[i];
      // Bars without a choice are hidden: with three choices the fourth is switched off and gets
      // no text or animation.
      const bool used = i < choices.size();
      show(b.node, used);
      if (!used) {
        continue;
      }
      if (b.text) {
        setPersianText(*b.text, choices[i].Text);
      }
      if (b.image) {
        b.image->sprite = look::contrastArt(kBarArt, DisplaySettings::HighContrast());
      }
      if (b.button) {
        b.button->setInteractable(true);
      }
      // The bars start 0.1 seconds apart: the fourth begins at 0.3 and, growing for 0.15, reaches
      // full size at 0.45.
      popIn(b.node, 0.1 * static_cast<double>(i), 0.15);
    }
  }
}

void Controller::ToFAnswer(bool is_true) {
  // A tap is dropped while the game is paused or the picture is still awaited, when the player
  // cannot see the whole question.
  if (paused_ || waiting_for_image_) {
    return;
  }
  if (auto a = run_.AnswerToF(is_true)) {
    OnAnswered(*a);
  }
}

void Controller::MultipleChoiceAnswer(int selected) {
  if (paused_ || waiting_for_image_) {
    return;
  }
  if (auto a = run_.AnswerChoice(selected)) {
    OnAnswered(*a);
  }
}

// Taps and timeouts both end up here after run_ has judged the answer. It plays the sound, passes
// the points of a right answer to rewards_, locks and colours the buttons, and starts the delay
// before AfterAnswer().
void Controller::OnAnswered(const ExamRun::Answer& a) {
  const QuestionFormat& q = run_.Current();
  ticking_ = false;
  if (sound_on_) {
    Sound::Effect(a.right ? Sound::Others::word_correct : Sound::Others::word_invalid);
  }
  if (a.right) {
    rewards_.RightAnswer(a.points);
    UpdateScore();
  } else {
    UpdateLives();
  }
  if (q.isToF) {
    for (std::size_t i = 0; i < ui.tof.size(); ++i) {
      Bar& b = ui.tof[i];
      if (b.button) {
        b.button->setInteractable(false);
      }
      // Button 0 stands for true. With a ToFAnswer of false, button 0 is hidden and button 1
      // stays, turned green.
      const bool this_is_true = i == 0;
      // Afterwards only the right answer's button stays.
      show(b.node, this_is_true == q.ToFAnswer);
      if (b.image) {
        b.image->sprite = look::contrastArt(kRightArt, DisplaySettings::HighContrast());
      }
    }
    if (ui.tofHeading) {
      setPersianText(*ui.tofHeading, a.right ? "آفرین! درست است." : "پاسخ درست:");
      // Stored before FollowContrast() is called, since that picks the heading's colour from it.
      tof_right_ = a.right;
      FollowContrast();
      ui.tofHeading->node().setActive(true);
    }
  } else {
    const auto& bars = ActiveBars();
    const auto& choices = run_.Choices();
    for (std::size_t i = 0; i < bars.size() && i < choices.size(); ++i) {
      const Bar& b = bars[i];
      if (b.button) {
        b.button->setInteractable(false);
      }
      if (b.image) {
        // The correct bar turns green whatever was tapped, and a wrong pick turns red: if bar 1
        // was tapped and bar 2 is correct, 1 is red and 2 is green. A choice that matches no bar
        // leaves none red.
        if (choices[i].Correct) {
          b.image->sprite = look::contrastArt(kRightArt, DisplaySettings::HighContrast());
        } else if (static_cast<int>(i) == a.choice) {
          b.image->sprite = look::contrastArt(kWrongArt, DisplaySettings::HighContrast());
        }
      }
    }
  }
  // Starts the countdown in update(), which calls AfterAnswer() when the value drops below zero.
  // It then stays negative, so the call comes once per answer.
  post_delay_left_ = PostQuestionDelay;
}

void Controller::AfterAnswer() {
  if (!ShowPostQuestionButtons) {
    Continue();
    return;
  }
  // With these buttons the run rests here until Continue() is called; without them the branch
  // above moves on by itself. The explanation button is offered only when the question has an
  // explanation.
  show(ui.postButtons, true);
  show(ui.explanationButton, !run_.Current().Explanation.empty());
  show(ui.tofGroup, false);
  show(ui.answerParent, false);
  show(ui.shortAnswerParent, false);
}

void Controller::ToggleExplanationPanel(bool open) {
  if (open && ui.explanationText && !run_.Over()) {
    setPersianText(*ui.explanationText, run_.Current().Explanation);
  }
  show(ui.explanationPanel, open);
}

void Controller::Continue() {
  if (view_ != View::Game || run_.Over()) {
    return;
  }
  if (!run_.Answered()) {
    return;  // a question is still open
  }
  show(ui.postButtons, false);
  show(ui.explanationPanel, false);
  // Ends a delay that is still running, so it cannot fire AfterAnswer() on the next question.
  post_delay_left_ = -1.0;
  if (!run_.Continue()) {
    EndRun();
    return;
  }
  LoadQuestion();
}

void Controller::PauseGame() {
  if (waiting_for_image_ || view_ != View::Game || run_.Over()) {
    return;
  }
  show(ui.pausePanel, true);
  // Without EnablePausing the panel still opens, but the countdown goes on and answers are
  // accepted.
  if (EnablePausing) {
    paused_ = true;
    // Cleared so that the warning sound can play again if the game is resumed with five seconds or
    // fewer left.
    ticking_ = false;
  }
}

void Controller::ResumeGame() {
  show(ui.pausePanel, false);
  paused_ = false;
}

void Controller::RestartGame() {
  Sound::Click();
  DialogController* dialogs = DialogController::instance;
  if (view_ == View::Game && rewards_.Scored() && !run_.Over() && dialogs != nullptr) {
    std::weak_ptr<bool> alive = alive_;
    dialogs->ShowYesNoDialog(
        "شروع دوباره؟",
        "این دور امروز امتیاز دارد. اگر از نو شروع کنید، این دور بی‌امتیاز تمام "
        "می‌شود "
        "و "
        "دور تازه فقط تمرین است: سکه‌ها و امتیاز لیگ امروز را از دست می‌دهید. "
        "از "
        "نو "
        "شروع می‌کنید؟",
        [this, alive] {
          if (!alive.expired()) {
            spdlog::info("exam: the player gives up the scored run and starts a practice one");
            RestartNow();
          }
        },
        nullptr, DialogShow::STACK);
    return;
  }
  RestartNow();
}

void Controller::RestartNow() {
  if (is_hybrid_ && current_.Mode == DownloadMode::Offline) {
    current_.Mode = DownloadMode::Hybrid;
    LoadCategory(current_);
    return;
  }
  if (questions_.empty()) {
    return;
  }
  fetcher_->Stop();
  PrepareGame();
}

void Controller::EndRun() {
  fetcher_->Stop();
  ShowView(View::Result);
  best_score_ = ExamRewards::KeepBestScore(current_.HighscorePref, run_.Score());
  // Paid at once, so that leaving during the count-up loses nothing.
  prize_paid_ = rewards_.PayPrize(run_);
  if (rewards_.Scored()) {
    CurrencyHandler::SetExamsTaken(CurrencyHandler::GetExamsTaken() + 1);
  }
  if (ui.resultCategory) {
    setPersianText(*ui.resultCategory, current_.CategoryName);
  }
  if (ui.resultScore) {
    setPersianText(*ui.resultScore, "امتیاز شما: " + num(run_.Score()));
  }
  if (ui.resultBest) {
    setPersianText(*ui.resultBest, "بهترین امتیاز: " + num(best_score_));
  }
  for (engine::Text* t : {ui.resultRight, ui.resultWrong, ui.resultTotal}) {
    if (t) {
      setPersianText(*t, num(0));
    }
  }
  for (engine::Image* s : ui.stars) {
    if (s) {
      s->fillAmount = 0.f;
    }
  }
  show(ui.prize, false);
  show(ui.endButtons, false);
  result_time_ = 0.0;
  spdlog::info("exam: run over: {} right, {} wrong, {} skipped, score {}{}", run_.Right(),
               run_.Wrong(), run_.Skipped(), run_.Score(),
               rewards_.Scored() ? "" : " (not scored)");
}

void Controller::StepResult(double dt) {
  if (result_time_ < 0.0) {
    return;
  }
  result_time_ += dt;
  const double t = result_time_;
  // Gives 0 before the start and then one more per step, up to the target: 0.1 seconds in, at 0.04
  // a step, 2.5 is cut to 2.
  auto counted = [](double since, double step, int target) {
    if (since < 0.0) {
      return 0;
    }
    return std::min(target, static_cast<int>(since / step));
  };
  // Each stage starts once the one before has finished counting, plus a short gap. With 5 right, 2
  // wrong and a score of 50, the stages start at 0.8, 1.1, 1.28 and 2.38 seconds, and the end
  // buttons come at 3.18.
  const double right_start = 0.8;
  const double wrong_start = right_start + 0.04 * run_.Right() + 0.1;
  const double total_start = wrong_start + 0.04 * run_.Wrong() + 0.1;
  const double prize_start = total_start + 0.02 * run_.Score() + 0.1;
  const double end_start = prize_start + 0.8;
  const int right = counted(t - right_start, 0.04, run_.Right());
  const int wrong = counted(t - wrong_start, 0.04, run_.Wrong());
  const int total = counted(t - total_start, 0.02, run_.Score());
  // Compares with the figures shown last, so the sound marks a change and not a frame. The score
  // counts fastest and sounds only on multiples of 5.
  if (right != shown_right_ || wrong != shown_wrong_ || (total != shown_total_ && total % 5 == 0)) {
    Sound::Effect(Sound::Others::Score);
  }
  if (right != shown_right_ && ui.resultRight) {
    setPersianText(*ui.resultRight, num(right));
  }
  if (wrong != shown_wrong_ && ui.resultWrong) {
    setPersianText(*ui.resultWrong, num(wrong));
  }
  if (total != shown_total_ && ui.resultTotal) {
    setPersianText(*ui.resultTotal, num(total));
  }
  shown_right_ = right;
  shown_wrong_ = wrong;
  shown_total_ = total;
  // The stars are computed from the counted total, not the final score, so they fill in step with
  // the number.
  star_fills_ = ExamRun::Stars(static_cast<float>(total), run_.TotalScore());
  for (std::size_t i = 0; i < ui.stars.size(); ++i) {
    if (ui.stars[i]) {
      ui.stars[i]->fillAmount = star_fills_[i];
    }
  }
  // The flag lets this run once. The coins were already paid in EndRun(), so only the message
  // appears here, and a run without a right answer shows no prize.
  if (!prize_shown_ && t >= prize_start) {
    prize_shown_ = true;
    if (run_.Right() > 0) {
      if (ui.prizeText) {
        setPersianText(*ui.prizeText, prize_paid_ > 0
                                          ? "جایزه‌ی شما: " + num(prize_paid_) + " سکه"
                                          : "این دور سکه‌ای ندارد");
      }
      show(ui.prize, true);
      if (prize_paid_ > 0) {
        Sound::Effect(Sound::Others::prizeCoin);
      }
    }
  }
  if (t >= end_start) {
    show(ui.endButtons, true);
    // Stops the animation. Even one long frame that jumps to this point shows the final figures,
    // because the counts above use the same time.
    result_time_ = -1.0;
  }
}

void Controller::DeleteCache() {
  // The button still shows its done message. Going on would save that message as the label to
  // restore, and the real label would be lost.
  if (cache_button_left_ >= 0.0) {
    return;
  }
  cache_->Clear();
  if (ui.cacheButtonText) {
    cache_button_label_ = ui.cacheButtonText->logicalText();
    setPersianText(*ui.cacheButtonText, "انجام شد");
  }
  if (ui.cacheButton) {
    ui.cacheButton->setInteractable(false);
  }
  cache_button_left_ = 3.0;
}

void Controller::GoToDailyMissionScene() {
  Sound::Effect(Sound::Others::Button);
  fetcher_->Stop();
  download_->Cancel();
  CUtils::LoadScene(kLexoraScene, true);
}

void Controller::update() {
  const double dt = clock().deltaTime;
  // Placed before the view checks and their early returns, so pictures for later questions keep
  // coming while the game is paused or an answer is on show. The cache button below is restored in
  // any view for the same reason.
  fetcher_->Update(dt);
  if (cache_button_left_ >= 0.0) {
    cache_button_left_ -= dt;
    if (cache_button_left_ < 0.0) {
      if (ui.cacheButtonText) {
        setPersianText(*ui.cacheButtonText, cache_button_label_);
      }
      if (ui.cacheButton) {
        ui.cacheButton->setInteractable(true);
      }
    }
  }
  if (view_ == View::Result) {
    StepResult(dt);
    return;
  }
  if (view_ != View::Game || run_.Over()) {
    return;
  }
  if (waiting_for_image_) {
    image_check_acc_ += dt;
    // A long frame makes up the checks it owes, and the loop ends when the picture is settled. If
    // the next question waits for a picture too, LoadQuestion() has zeroed the accumulator, so it
    // starts its own full wait.
    while (waiting_for_image_ && image_check_acc_ >= 1.0) {
      image_check_acc_ -= 1.0;
      CheckPicture();
    }
    return;
  }
  if (run_.Answered()) {
    if (post_delay_left_ >= 0.0) {
      post_delay_left_ -= dt;
      if (post_delay_left_ < 0.0) {
        AfterAnswer();
      }
    }
    return;
  }
  // The countdown stands still while paused behind the pause panel.
  if (!EnableTimer || paused_) {
    return;
  }
  second_acc_ += dt;
  // A frame of 2.5 seconds ticks twice and keeps 0.5 for the next one. The loop also stops once
  // the question is answered, so leftover seconds do not tick on a closed question.
  while (second_acc_ >= 1.0 && !run_.Answered()) {
    second_acc_ -= 1.0;
    const bool out = run_.TickSecond();
    UpdateTimer();
    // ticking_ lets the warning play once per question rather than every second; an answer, a
    // pause or a new question clears it.
    if (run_.TimeLeft() <= 5 && !ticking_ && sound_on_) {
      ticking_ = true;
      Sound::Effect(Sound::Others::tileSelected);
    }
    if (out) {
      spdlog::info("exam: time ran out on question {}", run_.CurrentQuestion() + 1);
      // Running out of time is handled as an answer, so the marking, the sound and the delay
      // follow the same path as a tap.
      if (auto a = run_.TimeOut()) {
        OnAnswered(*a);
      }
    }
  }
}

void Controller::lateUpdate() {
  // The dialog test comes first, so the back key is not taken here while a dialog is showing.
  if (DialogController::AnyDialogShowing() || !BackKey::take()) {
    return;
  }
  if (view_ == View::Game && !run_.Over()) {
    // One press closes one layer: the explanation first, then the pause panel; with neither open
    // it asks for a pause.
    if (ui.explanationPanel && ui.explanationPanel->activeSelf()) {
      ToggleExplanationPanel(false);
    } else if (ui.pausePanel && ui.pausePanel->activeSelf()) {
      ResumeGame();
    } else {
      PauseGame();
    }
    return;
  }
  // Never the app's quit: the way out of the exam is the daily-mission scene.
  GoToDailyMissionScene();
}

}  // namespace quillo::exam
