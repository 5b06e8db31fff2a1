#include "puzzle/puzzle_scene.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app.hpp"
#include "engine/display_options.hpp"
#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/scene_framework.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/prefs.hpp"
#include "puzzle/button_scaler.hpp"
#include "puzzle/cell.hpp"
#include "puzzle/line_word.hpp"
#include "puzzle/main_controller.hpp"
#include "puzzle/pan.hpp"
#include "puzzle/puzzle_dialogs.hpp"
#include "puzzle/text_preview.hpp"
#include "puzzle/word_region.hpp"
#include "support/fake_ad_network.hpp"
#include "support/font_check.hpp"
#include "support/log_capture.hpp"
#include "support/temp_data_dir.hpp"
#include "support/text_fit.hpp"
#include "text/shaper.hpp"

namespace quillo {
namespace {

// Time moves only through ticks of this length, so the frame counts in the tests are sixtieths of
// a second: 60 frames are one second.
constexpr double kFrame = 1.0 / 60.0;

// Without the environment variable the path is relative, so the tests must then run from a
// directory that contains assets.
std::string assetDir() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  return dir ? dir : "assets";
}

// The puzzle scene in an app without a window, on a temp profile with the
// player's data loaded, as the game runs it.
class PuzzleScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // GameState is static and would otherwise carry the last test's level into this one.
    GameState::Reset();
    startApp();
  }
  void TearDown() override {
    // Taken down in the reverse order of startApp, because the scene works on the player's data
    // until it is gone.
    app_.reset();
    player_.reset();
    // The ad network is installed for the whole process, so it is removed here and does not reach
    // the next test.
    ads::RewardedVideos::Install(nullptr);
    GameState::Reset();
  }
  void startApp() {
    // The player's data comes before the app, as the scenes read it while they load.
    player_ =
        std::make_unique<GameDataController>(GameDataController::Options{.data_dir = data_.path()});
    engine::AppConfig cfg;
    cfg.video = false;
    cfg.asset_dir = assetDir();
    app_ = std::make_unique<engine::App>(cfg);
    // The scenes as the game registers them: the map is the framework's stand-in.
    registerFrameworkScenes(app_->scenes());
    RegisterPuzzleDialogTemplates();
    app_->scenes().registerScene(
        kMainScene, kMainSceneName,
        withSceneFramework(BuildPuzzleScene, kMainSceneName, Music::Type::Main_0));
  }
  // Quits and starts the game again on the same profile.
  void restart() {
    // Both owners are released before the directory is reopened, so the new start can only know
    // what was stored. The static game state is cleared for the same reason.
    app_.reset();
    player_.reset();
    data_.reopen();
    GameState::Reset();
    startApp();
  }
  void open(int level_index) {
    // The index counts from zero: 0 is the level labelled 1. It is set before the load because the
    // scene reads it while it is built.
    GameState::currentLevel = level_index;
    app_->scenes().loadScene(2);
    // loadScene only queues the change. Processing it here makes the new scene active before the
    // first tick.
    app_->scenes().processPendingLoads();
    frames(2);
    // Sound exists only once a scene is open. The flag keeps later opens from adding a second
    // listener, which would record each clip twice.
    if (Sound::instance && !listening_) {
      listening_ = true;
      Sound::instance->onPlayed.Add([this](const std::string& clip) { sounds_.push_back(clip); });
    }
  }
  std::vector<std::string> dialogs() { return DialogController::instance->dialogNames(); }
  int sceneIndex() { return app_->scenes().activeScene()->buildIndex(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(kFrame);
    }
  }
  // Drags over the wheel one position a frame, like the driver's spell.
  void drag(const std::vector<engine::Vec2>& points) {
    // Needs at least one point. Every event gets a frame of its own, so that the wheel handles
    // each position separately.
    app_->input().pointerDown(points.front());
    frames(1);
    for (std::size_t i = 1; i < points.size(); ++i) {
      app_->input().pointerMove(points[i]);
      frames(1);
    }
    app_->input().pointerUp(points.back());
    frames(1);
  }
  // The slot centres that spell a word, or nothing when the wheel cannot.
  std::vector<engine::Vec2> slotsFor(const std::string& word) {
    const Pan& pan = *Pan::instance;
    // A working copy: a slot is blanked once used, so a word with a repeated letter takes a
    // different slot for each one. A letter without a free slot adds no point, which is why a test
    // can compare the path's size with the word's length.
    std::vector<std::string> shown = pan.SlotLetters();
    std::vector<engine::Vec2> out;
    for (const auto& letter : SplitCharacters(word)) {
      for (std::size_t p = 0; p < shown.size(); ++p) {
        if (shown[p] == letter) {
          out.push_back(pan.letterPositions[p]);
          shown[p].clear();
          break;
        }
      }
    }
    return out;
  }
  nlohmann::json state() {
    nlohmann::json s = nlohmann::json::object();
    engine::Inspector::shared().fillState(s);
    return s;
  }

  // Declared first and so destroyed last: the player's data is kept in this directory.
  testsupport::TempDataDir data_;
  std::unique_ptr<GameDataController> player_;
  std::unique_ptr<engine::App> app_;
  // The clips the game's Sound played, in order.
  std::vector<std::string> sounds_;
  bool listening_ = false;
};

TEST_F(PuzzleScene, FirstLevelShowsBoardWheelAndLabel) {
  open(0);
  ASSERT_NE(MainController::instance, nullptr);
  EXPECT_TRUE(MainController::instance->levelLoaded);
  EXPECT_EQ(MainController::instance->lettersNumber, 3);
  EXPECT_EQ(MainController::instance->levelNumText->logicalText(), "مرحله 1");
  EXPECT_NE(MainController::instance->levelNumText->text().find("\u06F1"), std::string::npos)
      << "shown in Persian digits";

  auto s = state();
  ASSERT_EQ(s["board"].size(), 2u) << s.dump();
  EXPECT_EQ(s["board"][0]["length"], 2);
  EXPECT_EQ(s["board"][0]["shown"], "__");
  EXPECT_EQ(s["board"][1]["shown"], "___");
  EXPECT_FALSE(s["board"][1]["found"].get<bool>());
  ASSERT_EQ(s["wheel"].size(), 3u);
  std::multiset<std::string> wheel;
  for (const auto& slot : s["wheel"]) {
    wheel.insert(slot["letter"].get<std::string>());
    EXPECT_GT(slot["y"].get<float>(), 1000.f) << "the wheel is in the lower half";
  }
  EXPECT_EQ(wheel, (std::multiset<std::string>{"س", "ر", "د"}));
}

TEST_F(PuzzleScene, RowsReadRightToLeftAndRevealTheirLetters) {
  open(0);
  LineWord& row = *WordRegion::instance->lines[1];
  ASSERT_EQ(row.cells.size(), 3u);
  const float x0 = row.cells[0]->node().worldPosition().x;
  const float x1 = row.cells[1]->node().worldPosition().x;
  const float x2 = row.cells[2]->node().worldPosition().x;
  EXPECT_GT(x0, x1) << "the first letter sits in the rightmost cell";
  EXPECT_GT(x1, x2);
  const engine::Rect board = WordRegion::instance->node().worldRect();
  for (const LineWord* line : WordRegion::instance->lines) {
    const engine::Rect r = line->node().worldRect();
    EXPECT_GE(r.x, board.x - 0.5f);
    EXPECT_LE(r.x + r.w, board.x + board.w + 0.5f);
  }

  row.ShowAnswer();
  EXPECT_EQ(state()["board"][1]["shown"], "سرد") << "shown at once, letters still flying";
  EXPECT_TRUE(state()["board"][1]["found"].get<bool>());
  frames(60);
  for (const Cell* cell : row.cells) {
    EXPECT_EQ(cell->letterText->text(), cell->letter) << "the letter landed";
    EXPECT_EQ(cell->look(), Cell::Look::Shown);
  }
}

TEST_F(PuzzleScene, DragSpellsAWordIntoThePreviewAndHandsItOverOnRelease) {
  open(0);
  std::vector<engine::Vec2> path = slotsFor("سرد");
  ASSERT_EQ(path.size(), 3u);
  app_->input().pointerDown(path[0]);
  frames(1);
  app_->input().pointerMove(path[1]);
  frames(1);
  app_->input().pointerMove(path[2]);
  frames(1);
  EXPECT_EQ(TextPreview::instance->previewText, "سرد");
  EXPECT_EQ(state()["preview"], "سرد");
  EXPECT_EQ(TextPreview::instance->text->text(), text::persianDisplayFix("سرد"))
      << "the preview shows the word joined";
  EXPECT_TRUE(TextPreview::instance->content->activeSelf());
  EXPECT_TRUE(MainController::instance->isDraggedStart);
  EXPECT_EQ(MainController::instance->activedImageLetters.size(), 3u) << "three tiles lifted";
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_TRUE(Pan::instance->TileAtSlot(slot)->active());
  }
  // Off the wheel, straight out from the last letter.
  const engine::Vec2 centre = Pan::instance->centerPoint->worldPosition();
  const engine::Vec2 outside = path[2] + (path[2] - centre);
  app_->input().pointerMove(outside);
  frames(1);
  app_->input().pointerUp(outside);
  frames(1);
  EXPECT_EQ(WordRegion::instance->lastReleasedWord(), "سرد") << "released outside the wheel";
  EXPECT_EQ(WordRegion::instance->releasedCount(), 1);
  EXPECT_FALSE(MainController::instance->isDraggedStart);
  EXPECT_TRUE(MainController::instance->activedImageLetters.empty());
  EXPECT_FALSE(Pan::instance->TileAtSlot(0)->active()) << "tiles back at rest";

  drag({path[0], path[1], path[2], path[1]});
  EXPECT_EQ(WordRegion::instance->lastReleasedWord(), "سر") << "moving back took the last off";
  frames(200);
  EXPECT_EQ(TextPreview::instance->previewText, "") << "the preview faded out";
}

TEST_F(PuzzleScene, EveryReleaseIsHandedOnAndConnectClipsCountLetters) {
  open(0);
  TextPreview::instance->connectClips = {"connect1", "connect2", "connect3", "connect4"};
  sounds_.clear();
  std::vector<engine::Vec2> path = slotsFor("سرد");
  drag(path);
  EXPECT_EQ(WordRegion::instance->lastReleasedWord(), "سرد");
  drag({{540.f, 200.f}, {560.f, 220.f}});
  EXPECT_EQ(WordRegion::instance->lastReleasedWord(), "") << "an empty release is handed on too";
  EXPECT_EQ(WordRegion::instance->releasedCount(), 2);
  EXPECT_EQ(sounds_, (std::vector<std::string>{"connect1", "connect2", "connect3"}));
}

TEST_F(PuzzleScene, BackKeyPausesAndTheWinDialogOpensOnceTwoSecondsLater) {
  open(0);
  app_->input().back();
  frames(1);
  EXPECT_EQ(dialogs(), std::vector<std::string>{"Pause"});
  // Over the pause dialog the key is the dialog's: it closes it, no second pause.
  app_->input().back();
  frames(60);
  EXPECT_TRUE(dialogs().empty());
  sounds_.clear();

  // Called twice on purpose: the second call must neither queue another dialog nor play the clip
  // again.
  MainController::instance->OnComplete();
  MainController::instance->OnComplete();
  // 110 frames are about 1.83 s and the 15 more make about 2.08 s, so the two checks stand on
  // either side of the delay.
  frames(110);
  EXPECT_TRUE(dialogs().empty()) << "not before 2 s";
  frames(15);
  EXPECT_EQ(dialogs(), std::vector<std::string>{"Win"});
  ASSERT_FALSE(sounds_.empty());
  EXPECT_EQ(std::count(sounds_.begin(), sounds_.end(), "Win"), 1);
}

TEST_F(PuzzleScene, APressUnderADialogNeverHandsInAWord) {
  open(0);
  std::vector<engine::Vec2> path = slotsFor("در");
  // Hands in one word first, so there is an old word that a stray release could send again.
  drag(path);
  ASSERT_EQ(WordRegion::instance->releasedCount(), 1);
  DialogController::instance->ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
  frames(1);
  // The press falls on a letter while the dialog is open, and the release comes after it has
  // closed. A release without a press that the wheel accepted must count for nothing.
  app_->input().pointerDown(path[0]);
  frames(1);
  DialogController::instance->CloseCurrentDialog();
  frames(60);
  ASSERT_TRUE(dialogs().empty());
  app_->input().pointerUp(path[0]);
  frames(1);
  EXPECT_EQ(WordRegion::instance->releasedCount(), 1) << "the old word was not sent again";
}

// A rewarded video covers the screen: the wheel takes no word until it ends.
TEST_F(PuzzleScene, AVideoOnScreenKeepsTheWheelStill) {
  open(0);
  testsupport::ScopedFakeAds fake;
  testsupport::FakeAdNetwork& ads = *fake;
  ads.Fill();
  ads.Deliver();
  bool rewarded = false;
  ASSERT_TRUE(ads::RewardedVideos::Show(ads::kHintPlacement, [&rewarded] { rewarded = true; }));
  const std::vector<engine::Vec2> path = slotsFor("سرد");
  drag(path);
  EXPECT_EQ(WordRegion::instance->releasedCount(), 0) << "no word under the video";
  ads.Finish();
  ads.Deliver();
  EXPECT_TRUE(rewarded);
  drag(path);
  EXPECT_EQ(WordRegion::instance->lastReleasedWord(), "سرد") << "the wheel works again";
}

TEST_F(PuzzleScene, WheelOrderIsKeptAcrossARestartButTheFirstLevelKeepsItsOwn) {
  open(7);
  // Copied, not referenced, because the shuffle changes the wheel's own list.
  const std::vector<int> first = Pan::instance->indexes;
  Pan::instance->Shuffle();
  frames(30);
  const std::vector<int> shuffled = Pan::instance->indexes;
  ASSERT_NE(shuffled, first);
  EXPECT_EQ(Prefs::GetPanWordIndexes(0, 0, 7), shuffled);
  open(0);
  // Taken before the shuffle, because the first level must return to this order and not to the
  // shuffled one.
  const std::vector<int> level0 = Pan::instance->indexes;
  Pan::instance->Shuffle();
  frames(30);

  restart();
  open(7);
  EXPECT_EQ(Pan::instance->indexes, shuffled) << "the letters stand where the player left them";
  open(0);
  EXPECT_EQ(Pan::instance->indexes, level0) << "the first level's tutorial order";
}

TEST_F(PuzzleScene, ShuffleTwiceInARowLeavesEveryTileOnItsSlot) {
  open(40);
  Pan& pan = *Pan::instance;
  sounds_.clear();
  pan.Shuffle();
  // Five frames are too few for the tiles to settle, so the second shuffle starts while they are
  // still moving.
  frames(5);
  pan.Shuffle();
  frames(30);
  EXPECT_EQ(sounds_, (std::vector<std::string>{"vortex", "vortex"}));
  for (int p = 0; p < pan.numLetters; ++p) {
    // indexes maps a slot to its tile: if indexes[0] is 2, tile 2 must rest at the position of
    // slot 0.
    const engine::Node& tile = *pan.ImageLetters[static_cast<std::size_t>(pan.indexes[p])];
    const engine::Vec2 want = pan.letterLocalPositions[static_cast<std::size_t>(p)];
    EXPECT_NEAR(tile.rect.anchoredPosition.x, want.x, 0.01f) << "slot " << p;
    EXPECT_NEAR(tile.rect.anchoredPosition.y, want.y, 0.01f) << "slot " << p;
  }
  EXPECT_EQ(Prefs::GetPanWordIndexes(0, 0, 40), pan.indexes);
}

TEST_F(PuzzleScene, AMissingLevelGoesBackToTheMapAndTouchesNothing) {
  // The fixtures have no file for index 5, though it is a valid level index.
  app_->resources().setAssetDir(QUILLO_PUZZLE_FIXTURES "/good");
  testsupport::LogCapture log;
  open(5);
  EXPECT_FALSE(MainController::instance->levelLoaded);
  EXPECT_TRUE(WordRegion::instance->lines.empty());
  EXPECT_TRUE(state()["wheel"].empty());
  EXPECT_TRUE(Prefs::GetPanWordIndexes(0, 0, 5).empty()) << "no wheel order written";
  EXPECT_TRUE(log.contains("level 6 cannot be played"));
  // The scene is opened first and left afterwards, so the return to the map needs some frames.
  frames(60);
  EXPECT_EQ(sceneIndex(), kLevelMapScene) << "back to the map";

  app_->resources().setAssetDir(QUILLO_PUZZLE_FIXTURES "/broken");
  open(0);
  ASSERT_EQ(sceneIndex(), kMainScene);
  frames(60);
  EXPECT_EQ(sceneIndex(), kLevelMapScene) << "a malformed asset too";
}

TEST_F(PuzzleScene, SavedProgressRestoresCellsAndHintsFinishARow) {
  app_->resources().setAssetDir(QUILLO_PUZZLE_FIXTURES "/good");
  Prefs::setUnlockedLevel(9);
  // One string per row and one digit per cell, where 1 is a revealed cell. "1101" hides only the
  // third letter and "111" is a finished row.
  const std::vector<std::string> progress{"000", "111", "000", "1101", "0000"};
  ASSERT_TRUE(Prefs::setLevelProgress(progress));
  open(9);
  auto board = state()["board"];
  ASSERT_EQ(board.size(), 5u);
  EXPECT_TRUE(board[1]["found"].get<bool>());
  EXPECT_EQ(board[3]["shown"], "ان_ر");
  EXPECT_FALSE(board[3]["found"].get<bool>());

  LineWord& row = *WordRegion::instance->lines[3];
  // A hint opens the first hidden cell from the start of the word. Here that is the third cell,
  // which completes the row.
  row.ShowHint();
  EXPECT_TRUE(row.isShown) << "the gap was the last hidden cell";
  LineWord& fresh = *WordRegion::instance->lines[4];
  fresh.ShowHint();
  fresh.ShowHint();
  EXPECT_EQ(fresh.ShownText(), "رم__");
  EXPECT_FALSE(fresh.isShown);
  WordRegion::instance->SaveLevelProgress();
  // The finished row is saved as 1111, and the two hints on the last row as 1100.
  EXPECT_EQ(Prefs::levelProgress(),
            (std::vector<std::string>{"000", "111", "000", "1111", "1100"}));

  // Progress of another shape is dropped when the level loads.
  ASSERT_TRUE(Prefs::setLevelProgress(std::vector<std::string>{"11", "000"}));
  testsupport::LogCapture log;
  open(9);
  EXPECT_EQ(state()["board"][3]["shown"], "____");
  EXPECT_TRUE(Prefs::levelProgress().empty());
  EXPECT_TRUE(log.contains("saved progress does not fit"));
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

// The scene drawn by the software renderer, for what only pixels can tell.
class PuzzleSceneRender : public ::testing::Test {
 protected:
  void SetUp() override {
    GameState::Reset();
    player_ =
        std::make_unique<GameDataController>(GameDataController::Options{.data_dir = data_.path()});
    engine::AppConfig cfg;
    cfg.headless = true;
    cfg.asset_dir = assetDir();
    app_ = std::make_unique<engine::App>(cfg);
    if (!app_->init()) {
      // Without a video driver the test is skipped and not failed. TearDown still runs after a
      // skip, and resetting an empty pointer there does no harm.
      app_.reset();
      GTEST_SKIP() << "no offscreen video driver";
    }
    // The scenes as the game registers them: the map is the framework's stand-in.
    registerFrameworkScenes(app_->scenes());
    RegisterPuzzleDialogTemplates();
    app_->scenes().registerScene(
        kMainScene, kMainSceneName,
        withSceneFramework(BuildPuzzleScene, kMainSceneName, Music::Type::Main_0));
  }
  void TearDown() override {
    app_.reset();
    player_.reset();
    GameState::Reset();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(kFrame);
    }
  }
  engine::Color pixel(engine::Vec2 p) {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(app_->readPixels(rgba, w, h));
    // Rows are stored top to bottom with four bytes per pixel. At a width of 1080, the point (10,
    // 2) starts at byte (2 * 1080 + 10) * 4 = 8680.
    const std::size_t i = (static_cast<std::size_t>(p.y) * static_cast<std::size_t>(w) +
                           static_cast<std::size_t>(p.x)) *
                          4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }

  testsupport::TempDataDir data_;
  std::unique_ptr<GameDataController> player_;
  std::unique_ptr<engine::App> app_;
};

TEST_F(PuzzleSceneRender, AFoundRowTurnsItsSquaresGoldAndTheOthersStayEmpty) {
  GameState::currentLevel = 0;
  app_->scenes().loadScene(2);
  app_->scenes().processPendingLoads();
  frames(2);
  LineWord& found = *WordRegion::instance->lines[1];
  LineWord& hidden = *WordRegion::instance->lines[0];
  const char* shots = std::getenv("QUILLO_PUZZLE_SHOTS");
  found.ShowAnswer();
  frames(14);
  if (shots) {
    app_->saveScreenshot(std::string(shots) + "/flying.png");
  }
  frames(46);
  if (shots) {
    app_->saveScreenshot(std::string(shots) + "/revealed.png");
  }
  // A point inside each square near its top edge, clear of the letter (a wide
  // one like س reaches the square's sides).
  auto probe = [](const Cell& cell) {
    const engine::Rect r = cell.node().worldRect();
    return engine::Vec2{r.x + r.w * 0.5f, r.y + r.h * 0.1f};
  };
  for (const Cell* cell : found.cells) {
    const engine::Color c = pixel(probe(*cell));
    EXPECT_GT(c.r, 200) << "revealed squares are gold";
    EXPECT_LT(c.b, 120);
  }
  for (const Cell* cell : hidden.cells) {
    const engine::Color c = pixel(probe(*cell));
    EXPECT_LT(c.r, 200) << "hidden squares stay see-through";
  }
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

TEST_F(PuzzleScene, AFailedCoinCheckStillOpensTheLevelAndSaysWhy) {
  // Done before the level opens, so that the mismatch is already there when the scene checks the
  // coins.
  CurrencyHandler::SetCurrencyHandler(CurrencyHandler::GetCurrencyHandler() + 999);
  open(0);
  EXPECT_EQ(player_->coins.get(), 0) << "the check's reset stands";
  EXPECT_TRUE(MainController::instance->levelLoaded);
  EXPECT_FALSE(WordRegion::instance->lines.empty()) << "the board is there to play";
  frames(40);
  EXPECT_EQ(dialogs(), std::vector<std::string>{"Ok"});
}

// Every text that fits its rect at the normal size still fits at the largest,
// and the larger size shows.
TEST_F(PuzzleScene, LabelsStillFitAtTheLargestTextSize) {
  QUILLO_REQUIRE_FONT();
  open(0);
  const auto normal = testsupport::textFits(app_->scenes().activeScene()->root());
  engine::DisplayOptions::textScale = 1.4f;
  open(0);
  const auto largest = testsupport::textFits(app_->scenes().activeScene()->root());
  engine::DisplayOptions::textScale = 1.f;
  int grown = 0;
  int compared = 0;
  for (const auto& [path, fit] : largest) {
    const auto before = normal.find(path);
    if (before == normal.end()) {
      continue;
    }
    ++compared;
    if (before->second.fits) {
      EXPECT_TRUE(fit.fits) << path << " overflows at the largest size";
    }
    grown += fit.used > before->second.used ? 1 : 0;
  }
  EXPECT_GT(compared, 5);
  EXPECT_GT(grown, 0) << "the larger size shows";
}

}  // namespace
}  // namespace quillo
