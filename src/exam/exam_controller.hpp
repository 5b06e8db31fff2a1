#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "exam/category_format.hpp"
#include "exam/exam_download.hpp"
#include "exam/exam_rewards.hpp"
#include "exam/exam_run.hpp"
#include "exam/image_cache.hpp"
#include "exam/image_fetcher.hpp"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace quillo::exam {

// The daily exam's scene component: takes the exam's address and number from
// the player record, downloads the question file (or reads the shipped one),
// marks the exam taken once it is read, plays it question by question with
// the countdown and lives, pays the league points and the prize of the first
// run, and shows the result. Every way out leads to the daily-mission scene.
class Controller : public engine::Component {
 public:
  static inline Controller* instance = nullptr;

  enum class View { Loading, Error, Refused, Game, Result };
  // Screen shapes by width/height; every one but Default uses the short bars.
  enum class AspectRatios { _3x4 = 0, _2x3 = 1, _10x16 = 2, Default = 3 };
  static AspectRatios AspectFor(float width_over_height);

  // Scene settings.
  bool SkipCategoriesDisplay = true;
  bool EnablePausing = true;
  int DownloadTimeout = 15;
  bool EnableTimer = true;
  int UniversalTimerAmount = 15;
  int PointsPerQuestion = 100;
  bool EnableLives = true;
  int UniversalLivesAmount = 3;
  bool ShowPostQuestionButtons = true;
  double PostQuestionDelay = 3.0;
  int levelStepPoint = 10;
  std::vector<CategoryFormat> categories;

  // One answer bar of a layout.
  struct Bar {
    engine::Node* node = nullptr;
    engine::Button* button = nullptr;
    engine::Image* image = nullptr;
    engine::Text* text = nullptr;
  };
  // The scene's parts, set by the scene builder.
  struct Ui {
    engine::Node* loading = nullptr;
    engine::Node* errorPanel = nullptr;
    engine::Text* errorText = nullptr;
    engine::Node* refusedPanel = nullptr;
    engine::Text* refusedTitle = nullptr;
    engine::Text* refusedText = nullptr;
    engine::Node* game = nullptr;
    engine::Text* categoryLabel = nullptr;
    engine::Text* scoreLabel = nullptr;
    engine::Text* stepLabel = nullptr;
    engine::Node* timer = nullptr;
    engine::Text* timerLabel = nullptr;
    engine::Text* livesLabel = nullptr;
    engine::Text* unscoredNote = nullptr;
    engine::Text* questionText = nullptr;
    engine::Text* sideText = nullptr;
    engine::Node* picture = nullptr;
    engine::Image* pictureImage = nullptr;
    engine::Node* pictureWait = nullptr;
    engine::Node* tofGroup = nullptr;
    engine::Text* tofHeading = nullptr;
    std::array<Bar, 2> tof;  // [0] true, [1] false
    engine::Node* answerParent = nullptr;
    std::array<Bar, 4> answers;
    engine::Node* shortAnswerParent = nullptr;
    std::array<Bar, 4> shortAnswers;
    engine::Node* postButtons = nullptr;
    engine::Node* explanationButton = nullptr;
    engine::Node* explanationPanel = nullptr;
    engine::Text* explanationText = nullptr;
    engine::Node* pausePanel = nullptr;
    engine::Image* soundIcon = nullptr;
    engine::Node* result = nullptr;
    engine::Text* resultCategory = nullptr;
    engine::Text* resultScore = nullptr;
    engine::Text* resultBest = nullptr;
    engine::Text* resultRight = nullptr;
    engine::Text* resultWrong = nullptr;
    engine::Text* resultTotal = nullptr;
    std::array<engine::Image*, 3> stars{};
    engine::Node* prize = nullptr;
    engine::Text* prizeText = nullptr;
    engine::Node* endButtons = nullptr;
    engine::Button* cacheButton = nullptr;
    engine::Text* cacheButtonText = nullptr;
  } ui;

  void awake() override;
  void start() override;
  void update() override;
  void lateUpdate() override;
  void onDestroy() override;

  // Starts loading a category: the shipped file at once, or a download.
  void LoadCategory(const CategoryFormat& format);
  void ToFAnswer(bool is_true);
  void MultipleChoiceAnswer(int selected);
  void ToggleExplanationPanel(bool open);
  void Continue();
  void PauseGame();
  void ResumeGame();
  // Plays the exam again; only the first run of an exam is scored, so a
  // scored run under way is thrown away only after the player says yes.
  void RestartGame();
  void RetryDownload();
  // Flips the quiz's own sound switch ("SoundState") and stores it.
  void ToggleSound();
  bool SoundOn() const { return sound_on_; }
  // Deletes the exam's cached pictures (only those).
  void DeleteCache();
  void GoToDailyMissionScene();

  // What the driver and tests read.
  View CurrentView() const { return view_; }
  bool Paused() const { return paused_; }
  bool WaitingForImage() const { return waiting_for_image_; }
  bool InGame() const { return view_ == View::Game && !run_.Over(); }
  bool PostButtonsShown() const;
  bool ToFQuestion() const;
  bool ShortLayout() const { return aspect_ != AspectRatios::Default; }
  const ExamRun& Run() const { return run_; }
  const ExamRewards& Rewards() const { return rewards_; }
  const ExamDownload* Download() const { return download_.get(); }
  const ImageFetcher* Fetcher() const { return fetcher_.get(); }
  const CategoryFormat& CurrentCategory() const { return current_; }
  const std::string& ErrorText() const { return error_; }
  const std::array<Bar, 4>& ActiveBars() const;
  int PrizePaid() const { return prize_paid_; }
  int BestScore() const { return best_score_; }
  std::array<float, 3> StarFills() const { return star_fills_; }
  int ShownRight() const { return shown_right_; }
  int ShownWrong() const { return shown_wrong_; }
  int ShownTotal() const { return shown_total_; }
  bool EndButtonsShown() const;
  const std::string& PicturePath() const { return picture_path_; }
  int RunsPrepared() const { return runs_prepared_; }

  // Recolours what the controller colours itself, for the high-contrast switch.
  void FollowContrast();

 private:
  bool tof_right_ = true;  // how the true-or-false heading is coloured
  void ShowView(View view);
  void StartDownload(bool hybrid);
  void OnDownloaded(const ExamDownload::Result& result);
  bool ParseOffline();
  void ParseJSON(std::vector<QuestionFormat> questions);
  void PrepareGame();
  void RestartNow();
  void LoadQuestion();
  void ShowQuestionText(bool beside_picture);
  bool ShowPicture(const std::string& path, const std::string& url);
  void CheckPicture();
  void SkipQuestion();
  void ShowAnswers();
  void OnAnswered(const ExamRun::Answer& answer);
  void AfterAnswer();
  void EndRun();
  void StepResult(double dt);
  void UpdateScore();
  void UpdateTimer();
  void UpdateLives();
  void ShowError(const std::string& why);
  RunRules Rules() const;

  View view_ = View::Loading;
  AspectRatios aspect_ = AspectRatios::Default;
  CategoryFormat current_;
  bool is_hybrid_ = false;
  bool paused_ = false;
  bool scored_done_ = false;  // the scored run of this exam has been prepared
  // Lets a question the player answers later find the controller still there.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool sound_on_ = true;
  void ShowSwitches();
  std::int32_t exam_number_ = 0;
  std::string exam_url_;
  std::string error_;
  ExamRun run_;
  ExamRewards rewards_{false};
  std::unique_ptr<ImageCache> cache_;
  std::unique_ptr<ExamDownload> download_;
  std::unique_ptr<ImageFetcher> fetcher_;
  std::vector<QuestionFormat> questions_;
  double second_acc_ = 0.0;
  bool ticking_ = false;
  bool waiting_for_image_ = false;
  int image_checks_ = 0;
  double image_check_acc_ = 0.0;
  std::string picture_path_;
  std::string waiting_url_;
  double post_delay_left_ = -1.0;
  double cache_button_left_ = -1.0;
  std::string cache_button_label_;
  // Result screen.
  double result_time_ = -1.0;
  int shown_right_ = 0;
  int shown_wrong_ = 0;
  int shown_total_ = 0;
  std::array<float, 3> star_fills_{};
  bool prize_shown_ = false;
  int prize_paid_ = 0;
  int best_score_ = 0;
  int runs_prepared_ = 0;
};

}  // namespace quillo::exam
