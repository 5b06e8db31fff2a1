// The exam scene on an app without a window: where its questions come from
// (shipped, downloaded, or downloaded with the shipped file behind), its two
// layouts and its ways out.
#include "exam/exam_scene.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "exam/exam_controller.hpp"
#include "framework/back_key.hpp"
#include "framework/scene_table.hpp"
#include "platform/data_paths.hpp"
#include "platform/http_transport.hpp"
#include "platform/settings.hpp"
#include "player/currency_handler.hpp"
#include "support/fake_http_transport.hpp"
#include "support/temp_profile.hpp"

namespace {

using quillo::exam::Controller;
using quillo::exam::DownloadMode;
using testsupport::FakeHttpTransport;

// Holds two questions against the shipped exam's ten, so QuestionsInFile() tells which of the two
// files is being played.
const char* kGood = R"({"Questions":[{"Question":"پایتخت ایران تهران است.","isToF":true,
  "ToFAnswer":true},{"Question":"کدام؟","Answers":[{"Text":"یک","Correct":true},
  {"Text":"دو"}]}]})";

// SetUp makes only the transport, so a test has to call open() before exam() or sceneIndex().
// Settings that the scene reads at its start must be written before open(), and changes to the
// categories go in through `tune`.
class ExamSceneTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  // The fake is installed before open() builds the app, so the exam's download goes to it. The
  // fixture keeps its own pointer to read the requests and to answer them. The back key's state is
  // static and would otherwise carry over from the test before.
  void SetUp() override {
    http_ = std::make_shared<FakeHttpTransport>();
    platform::setDefaultHttp(http_);
    quillo::BackKey::reset();
  }
  // The app goes first, while the transport its scene may still have a request on is in place.
  // Clearing the default afterwards keeps later tests from reaching this fake.
  void TearDown() override {
    app_.reset();
    platform::setDefaultHttp(nullptr);
  }

  // Opens scene 12 as the daily-mission gate would, with the category set up by `tune`.
  void open(const std::function<void(Controller&)>& tune, int width = 540, int height = 960) {
    engine::AppConfig cfg;
    cfg.video = false;
    const char* assets = std::getenv("QUILLO_ASSET_DIR");
    cfg.asset_dir = assets ? assets : "assets";
    cfg.window_width = width;
    cfg.window_height = height;
    app_ = std::make_unique<engine::App>(cfg);
    quillo::registerFrameworkScenes(app_->scenes());
    // `tune` runs after BuildExamScene, when the controller exists, and before the first frame is
    // ticked, so the controller starts with the changed categories. It is captured by copy because
    // the builder is stored in the app and outlives this call.
    app_->scenes().registerScene(quillo::kExamScene, quillo::kExamSceneName,
                                 [tune](engine::Scene& s) {
                                   quillo::exam::BuildExamScene(s);
                                   engine::Node* n = s.root().find("ExamController");
                                   if (tune && n && n->getComponent<Controller>()) {
                                     tune(*n->getComponent<Controller>());
                                   }
                                 });
    // The address and the number go into the profile before the scene loads. The 9 is a marker:
    // the tests compare the last exam number with it to see whether this exam was marked as taken.
    profile_.game().examUrl = "http://host/exam/day1.json";
    profile_.game().lastUserExamNumber = 9;
    app_->scenes().loadScene(quillo::kExamScene);
    app_->scenes().processPendingLoads();
    frames(2);
  }
  // The transport is polled before the tick, so an answer given by a test is delivered ahead of
  // that frame's update.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      platform::pollHttp();
      app_->tick(kFrame);
    }
  }
  // Rounds up, so the wait is never cut short by part of a frame: 2.9 seconds make about 174
  // frames of a sixtieth of a second.
  void wait(double seconds) { frames(static_cast<int>(std::ceil(seconds / kFrame))); }
  // Dereferences the static instance, so it is for use while the exam scene is up. Tests that
  // leave the scene go on with sceneIndex().
  Controller& exam() { return *Controller::instance; }
  int sceneIndex() { return app_->scenes().activeScene()->buildIndex(); }

  testsupport::TempProfile profile_;
  std::shared_ptr<FakeHttpTransport> http_;
  std::unique_ptr<engine::App> app_;
};

TEST_F(ExamSceneTest, OfflinePlaysTheShippedExamWithItsShippedPictures) {
  open([](Controller& c) {
    c.categories[0].Mode = DownloadMode::Offline;
    // Without shuffling, Current() is the first question in the file, which is expected to have a
    // picture.
    c.categories[0].ShuffleQuestions = false;
  });
  EXPECT_TRUE(http_->sent.empty()) << "nothing downloaded";
  ASSERT_EQ(exam().CurrentView(), Controller::View::Game);
  EXPECT_EQ(exam().Run().QuestionsInFile(), 10);
  ASSERT_TRUE(exam().Run().Current().HasImage());
  EXPECT_EQ(exam().PicturePath(), "exam/Images/" + exam().Run().Current().Image);
  // The 9 that open() put in the profile has become the player's last exam number, with no
  // question answered yet.
  EXPECT_EQ(quillo::CurrencyHandler::GetUserlastUserExamNumber(), 9) << "taken once read";
}

TEST_F(ExamSceneTest, HybridFallsBackToTheShippedExamAndARestartTriesTheDownloadAgain) {
  open([](Controller& c) { c.categories[0].Mode = DownloadMode::Hybrid; });
  ASSERT_EQ(http_->sent.size(), 1u);
  // The request carries a cap of 1 << 20, or 1,048,576 bytes.
  EXPECT_EQ(http_->sent[0].max_response_bytes, std::size_t{1} << 20);
  http_->answer("day1", FakeHttpTransport::ok("<html>Not Found</html>", 404));
  frames(2);
  ASSERT_EQ(exam().CurrentView(), Controller::View::Game);
  // The fallback shows in the category itself: its Mode changes from Hybrid to Offline. The
  // restart below must not be held to that, or it would play the shipped file again without a
  // request.
  EXPECT_EQ(exam().CurrentCategory().Mode, DownloadMode::Offline);
  EXPECT_EQ(exam().Run().QuestionsInFile(), 10) << "the shipped exam";

  exam().RestartGame();
  frames(1);
  ASSERT_EQ(http_->sent.size(), 2u) << "the restart downloads again";
  http_->answer("day1", FakeHttpTransport::ok(kGood));
  frames(2);
  EXPECT_EQ(exam().CurrentCategory().Mode, DownloadMode::Online);
  EXPECT_EQ(exam().Run().QuestionsInFile(), 2);
  // The first run already used up this exam's scored attempt, so the run on the downloaded file
  // does not count, although its questions are different.
  EXPECT_FALSE(exam().Rewards().Scored()) << "one scored run per exam";
}

TEST_F(ExamSceneTest, AnOfflinePictureNameThatLeavesItsFolderIsNotLoaded) {
  const auto file = profile_.dir().path() / "unsafe.json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before open() has it read. Seen from exam/Images/, the picture's name climbs two folders and
  // ends at art/coin.svg.
  std::ofstream(file) << R"({"Questions":[{"Question":"این چیست؟","Image":"../../art/coin.svg",
    "Answers":[{"Text":"سکه","Correct":true},{"Text":"ماه"}]}]})";
  open([&](Controller& c) {
    c.categories[0].Mode = DownloadMode::Offline;
    c.categories[0].OfflineFile = file.string();
  });
  ASSERT_EQ(exam().CurrentView(), Controller::View::Game);
  EXPECT_EQ(exam().PicturePath(), "") << "shown without the picture";
  // A refused picture name costs the question only its picture. Were it counted as broken, this
  // file would have no question left.
  EXPECT_EQ(exam().Run().Skipped(), 0) << "the question itself is still asked";
}

TEST_F(ExamSceneTest, NoCategoryShowsTheErrorPanelAndTheBackKeyLeadsToTheDailyMission) {
  // With no category there is neither an address nor a file to play, so the controller goes to its
  // error view and sends nothing.
  open([](Controller& c) { c.categories.clear(); });
  EXPECT_EQ(exam().CurrentView(), Controller::View::Error);
  EXPECT_TRUE(http_->sent.empty());
  app_->input().back();
  frames(3);
  // Gives the change of scene time to finish before the active scene is read.
  wait(1.5);
  EXPECT_FALSE(app_->quitRequested()) << "never the end of the game";
  EXPECT_EQ(sceneIndex(), quillo::kLexoraScene);
}

TEST_F(ExamSceneTest, LeavingDuringTheDownloadDropsItsAnswer) {
  // A null `tune` is skipped by the builder, so the category keeps the mode the scene gives it,
  // which starts one download.
  open(nullptr);
  ASSERT_EQ(http_->sent.size(), 1u);
  app_->input().back();
  frames(2);
  // The answer is a good exam and comes after the key press. If the controller still took it, it
  // would store the number 9, which the last check rules out.
  http_->answer("day1", FakeHttpTransport::ok(kGood));
  wait(1.5);
  EXPECT_EQ(sceneIndex(), quillo::kLexoraScene);
  EXPECT_NE(quillo::CurrencyHandler::GetUserlastUserExamNumber(), 9)
      << "a late answer does not mark the exam taken";
}

TEST_F(ExamSceneTest, TheShortLayoutTakesNoTouchAfterATimeout) {
  open(
      [](Controller& c) {
        c.categories[0].Mode = DownloadMode::Hybrid;
        c.categories[0].ShuffleQuestions = false;
      },
      600, 800);
  http_->answer("day1", FakeHttpTransport::ok(R"({"Questions":[{"Question":"کدام؟",
    "Answers":[{"Text":"یک","Correct":true},{"Text":"دو"},{"Text":"سه"}]}]})"));
  frames(2);
  ASSERT_TRUE(exam().ShortLayout()) << "3:4 screens use the short bars";
  ASSERT_EQ(exam().CurrentView(), Controller::View::Game);
  const auto& bars = exam().ActiveBars();
  EXPECT_TRUE(bars[0].button->effectivelyInteractable());
  // Outlasts the time given for the question without a touch. The timeout then counts as an
  // answer, and as a wrong one.
  wait(15.2);
  EXPECT_TRUE(exam().Run().Answered());
  EXPECT_EQ(exam().Run().Wrong(), 1);
  // Checks just the bars that carry a choice, three in this exam.
  for (std::size_t i = 0; i < exam().Run().Choices().size(); ++i) {
    EXPECT_FALSE(bars[i].button->effectivelyInteractable()) << "bar " << i;
  }
  // The first answer is the correct one, so its bar turns green even though nobody picked it.
  EXPECT_EQ(bars[0].image->sprite, "art/button_green.svg") << "the right choice is shown";
}

TEST_F(ExamSceneTest, ASoundSwitchOutOfRangeIsPutBackOn) {
  // Both values are stored before open(), because the scene corrects them as it starts. 7 is
  // neither on nor off and becomes 1, while 0 is a valid choice and has to survive.
  platform::Settings::current().plain().setInt("SoundState", 7);
  platform::Settings::current().plain().setInt("VibrationState", 0);
  open(nullptr);
  EXPECT_EQ(platform::Settings::current().plain().getInt("SoundState"), 1);
  EXPECT_EQ(platform::Settings::current().plain().getInt("VibrationState"), 0);
  EXPECT_TRUE(exam().SoundOn());
  exam().ToggleSound();
  EXPECT_FALSE(exam().SoundOn());
  // The switch writes its setting at once, so the choice does not depend on how the scene is left.
  EXPECT_EQ(platform::Settings::current().plain().getInt("SoundState"), 0);
  EXPECT_EQ(exam().ui.soundIcon->sprite, "art/icon_sound_off.svg");
  exam().ToggleSound();
  EXPECT_EQ(platform::Settings::current().plain().getInt("SoundState"), 1);
}

}  // namespace

namespace {

TEST_F(ExamSceneTest, TheCacheButtonClearsOnlyTheExamPicturesAndRestsForThreeSeconds) {
  const auto cache = platform::DataPaths::cacheDir();
  std::filesystem::create_directories(cache / "exam_images");
  // The name has 32 hexadecimal digits, the form ImageCache gives its files. The second file lies
  // one folder up, where clearing must not reach.
  std::ofstream(cache / "exam_images" / "0123456789abcdef0123456789abcdef") << "picture";
  std::ofstream(cache / "share.png") << "another feature's file";
  open([](Controller& c) { c.categories[0].Mode = DownloadMode::Offline; });
  // Read before the press, because the button shows another text while it rests and has to get
  // this one back.
  const std::string label = exam().ui.cacheButtonText->logicalText();
  exam().DeleteCache();
  frames(1);
  EXPECT_TRUE(std::filesystem::is_empty(cache / "exam_images"));
  EXPECT_TRUE(std::filesystem::exists(cache / "share.png"));
  EXPECT_EQ(exam().ui.cacheButtonText->logicalText(), "انجام شد");
  EXPECT_FALSE(exam().ui.cacheButton->interactable());
  // With the frame above this makes about 2.92 seconds, still short of three. The next 0.2 bring
  // it to about 3.12, so the two checks lie on either side of the end of the rest.
  wait(2.9);
  EXPECT_FALSE(exam().ui.cacheButton->interactable());
  wait(0.2);
  EXPECT_TRUE(exam().ui.cacheButton->interactable());
  EXPECT_EQ(exam().ui.cacheButtonText->logicalText(), label);
}

}  // namespace
