#include "levelmap/level_map.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/display_options.hpp"
#include "engine/ui/image.hpp"
#include "framework/scene_loading.hpp"
#include "levelmap/missing_stars.hpp"
#include "levelmap/spin_wheel.hpp"
#include "levelmap/story.hpp"
#include "map_fixture.hpp"
#include "platform/device_clock.hpp"
#include "platform/settings.hpp"
#include "player/currency_handler.hpp"
#include "player/game_state.hpp"
#include "support/font_check.hpp"
#include "support/text_fit.hpp"

namespace {

using maptest::MapTest;
using quillo::LevelsMap;
using quillo::MapProgress;
using quillo::SceneStatus;
using V = std::vector<std::string>;

class LevelMapTest : public MapTest {
 protected:
  // Sets what a won puzzle leaves behind for the map. Call it before start(), since the map uses
  // up the win flag on arrival; the level number counts from 1.
  void arriveAfterWin(int won_level_number, bool last = false) {
    SceneStatus::isGameLoadAfterWinLevel = true;
    SceneStatus::isGameLoadFromLastLevel = last;
    SceneStatus::winLevelNum = won_level_number;
  }
};

TEST_F(LevelMapTest, FirstVisitStandsOnTheHighestOpenLevelAndShowsItsStretchOnly) {
  unlockUpTo(37);
  start();
  EXPECT_EQ(map().CharacterLevel, 37);
  const auto& visible = map().visibleLevels();
  ASSERT_FALSE(visible.empty());
  // binary_search needs a sorted range, so visibleLevels() has to stay in ascending order.
  EXPECT_TRUE(std::binary_search(visible.begin(), visible.end(), 37));
  EXPECT_LE(map().builtButtons(), 90) << "buttons are built for the view, not for all 420";
  // Every visible button is active and every other built one is not.
  for (int n = 1; n <= 420; ++n) {
    // A null node is normal here: buttons are made on demand, so a level that has never come near
    // the view has none.
    engine::Node* b = node("Canvas/Map/Content/Levels/Level" + std::to_string(n));
    const bool shown = std::binary_search(visible.begin(), visible.end(), n);
    if (shown) {
      ASSERT_NE(b, nullptr) << n;
      EXPECT_TRUE(b->activeSelf()) << n;
    } else if (b) {
      EXPECT_FALSE(b->activeSelf()) << n;
    }
  }
  // Scrolling to the top swaps the stretch: the old buttons go quiet.
  map().setScrollOffset(0.f);
  // The set of active buttons is brought up to date by the frame, so the checks on it come after
  // one.
  frames(1);
  // The view holds 361-420; a margin of rows below is kept ready.
  EXPECT_EQ(map().visibleLevels().back(), 420);
  // The list may start below 361 because of the margin, but not below 340, or the map would be
  // keeping far more rows than the view needs.
  EXPECT_GE(map().visibleLevels().front(), 340);
  EXPECT_LE(map().visibleLevels().front(), 361);
  EXPECT_FALSE(node("Canvas/Map/Content/Levels/Level37")->activeSelf());
  EXPECT_TRUE(node("Canvas/Map/Content/Levels/Level420")->activeSelf());
  // Only the parts of the map under the view exist to be drawn.
  EXPECT_TRUE(node("Canvas/Map/Content/Part7")->activeSelf());
  // Part 1 is the bottom of the map and the view is now at the top, so its picture has no reason
  // to be active.
  EXPECT_FALSE(node("Canvas/Map/Content/Part1")->activeSelf());
}

// One arrival after a win. The levels count from 1, and stands_first and stands_after are the
// marker's places before and after the walk; they are equal for the last level, which has nowhere
// further to go.
struct WalkCase {
  const char* what;
  int unlocked;
  int won;
  bool last;
  int stands_first;
  int stands_after;
  bool info_dialog;
};

TEST_F(LevelMapTest, AfterAWinTheMarkerWalksToTheNewLevel) {
  const WalkCase cases[] = {
      {"level 1 won: walks to 2", 2, 1, false, 1, 2, true},
      {"level 419 won: walks to 420", 420, 419, false, 419, 420, true},
      {"the last level won: stays on 420", 420, 419, true, 420, 420, false},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Calling these by hand gives each case a clean app and profile. The pairs balance: the first
    // TearDown ends the SetUp the framework ran, and the framework's own TearDown ends the last
    // one here.
    TearDown();
    SetUp();
    unlockUpTo(c.unlocked);
    arriveAfterWin(c.won, c.last);
    start();
    EXPECT_EQ(map().CharacterLevel, c.stands_first);
    EXPECT_FALSE(SceneStatus::isGameLoadAfterWinLevel) << "the arrival is used once";
    // Half a second falls inside the one-second pause. The next wait brings the total to 1.1 s,
    // when the walk may begin, and 1.5 s more lets it finish.
    wait(0.5);
    EXPECT_FALSE(map().walking()) << "it waits a second first";
    wait(0.6);
    wait(1.5);
    EXPECT_FALSE(map().walking());
    EXPECT_EQ(map().CharacterLevel, c.stands_after);
    EXPECT_EQ(stack(), c.info_dialog ? V{"levelInfo"} : V{});
    // Level buttons have to work again once the marker has stopped; a press lock left on would
    // leave the map dead to taps.
    EXPECT_TRUE(map().canPressLevelBtn);
  }
}

TEST_F(LevelMapTest, APendingLevelUpPrizeKeepsTheInfoDialogClosedAfterTheWalk) {
  unlockUpTo(2);
  // Set and saved before start(), because the map must already know about the prize when the walk
  // ends.
  game().hasLevelUpReward = true;
  game().Save();
  arriveAfterWin(1);
  start();
  // Covers the pause and the walk, so a dialog that was going to open would be open by now.
  wait(3.0);
  EXPECT_EQ(map().CharacterLevel, 2);
  // Kept in a local so that both iterators given to count() come from the same container.
  auto s = stack();
  EXPECT_EQ(std::count(s.begin(), s.end(), "levelInfo"), 0);
}

TEST_F(LevelMapTest, BackFromThePauseMenuStandsOnThePausedLevel) {
  unlockUpTo(30);
  SceneStatus::isGameLoadAfterPause = true;
  // Level 12 is well below the frontier at 30, so the marker's position shows which of the two the
  // map used.
  SceneStatus::curLevelNum = 12;
  start();
  EXPECT_EQ(map().CharacterLevel, 12);
  wait(2.5);
  EXPECT_EQ(map().CharacterLevel, 12) << "no walk";
  // A later visit without flags stands on the frontier again.
  quillo::CUtils::LoadScene(quillo::kLevelMapScene, false);
  frames(2);
  EXPECT_EQ(map().CharacterLevel, 30);
}

TEST_F(LevelMapTest, StarsLocksAndTheFirstLevelRule) {
  unlockUpTo(4);
  MapProgress::SaveLevelStarsCount(2, 2);
  MapProgress::SaveLevelStarsCount(3, 1);
  MapProgress::SaveLevelStarsCount(1, 0);
  EXPECT_EQ(MapProgress::StarsKey(7), "Level.007.StarsCount");
  EXPECT_EQ(MapProgress::StarsKey(420), "Level.420.StarsCount");
  start();
  auto* l2 = map().levelButton(2);
  auto* l5 = map().levelButton(5);
  ASSERT_TRUE(l2 && l5);
  EXPECT_EQ(l2->StarsCount.get(), 2);
  EXPECT_FALSE(l2->IsLocked.get());
  EXPECT_TRUE(l5->IsLocked.get());
  EXPECT_TRUE(l5->Lock->activeSelf());
  EXPECT_EQ(map().levelButton(1)->StarsCount.get(), 0)
      << "level 1 shows the stars its score earned, like every level";
  game().lastLevelCompletedNumber = 0;
  quillo::CurrencyHandler::SetLevel1StarsCount(2);
  EXPECT_EQ(MapProgress::StarsToShow(1, 0), 2) << "before its prize: its first-play stars";
  quillo::CurrencyHandler::SetLevel1StarsCount(0);
  EXPECT_EQ(MapProgress::StarsToShow(1, 1), 1);
  EXPECT_TRUE(LevelsMap::IsLevelLocked(5));
  EXPECT_FALSE(LevelsMap::IsLevelLocked(1));
  EXPECT_FALSE(LevelsMap::IsLevelLocked(0));
}

TEST_F(LevelMapTest, MissingStarsOfCompletedLevelsAreRebuiltFromTheirScores) {
  // A profile whose settings were lost: scores survive in the save file, the
  // stars (a setting) do not.
  unlockUpTo(5);
  // Scores are indexed from 0, so entry 1 belongs to level 2. A huge score rebuilds as three stars
  // and 0.01 as none; level 4 has a huge score too but keeps its stored single star.
  game().levelScore[1] = 1000.f;
  game().levelScore[2] = 0.01f;
  game().levelScore[3] = 1000.f;
  MapProgress::SaveLevelStarsCount(4, 1);
  start();
  EXPECT_EQ(map().levelButton(2)->StarsCount.get(), 3);
  EXPECT_EQ(map().levelButton(3)->StarsCount.get(), 0);
  EXPECT_EQ(map().levelButton(4)->StarsCount.get(), 1) << "stored stars are kept";
  auto& plain = platform::Settings::current().plain();
  EXPECT_EQ(plain.getInt(MapProgress::StarsKey(2)), 3);
  // A result of zero stars is stored as well, so the level counts as rebuilt and is told apart
  // from one that has no entry.
  EXPECT_TRUE(plain.has(MapProgress::StarsKey(3)));
  EXPECT_FALSE(plain.has(MapProgress::StarsKey(5))) << "the frontier level is not completed";
}

TEST(StarsForScore, FollowsTheThirds) {
  struct Case {
    float score, total;
    int stars;
  };
  // With a total of 30 a star falls due at 10, 20 and 30, and the count stops at 3 for a score
  // above the total. A score of 19.7 stays at one star, so nothing is rounded up. A total of 0
  // gives no stars rather than a division by zero.
  for (const Case c : {Case{0.f, 30.f, 0}, Case{9.f, 30.f, 0}, Case{10.f, 30.f, 1},
                       Case{19.7f, 30.f, 1}, Case{20.f, 30.f, 2}, Case{29.f, 30.f, 2},
                       Case{30.f, 30.f, 3}, Case{40.f, 30.f, 3}, Case{5.f, 0.f, 0}}) {
    EXPECT_EQ(quillo::StarsForScore(c.score, c.total), c.stars) << c.score << "/" << c.total;
  }
}

TEST_F(LevelMapTest, TappingLevelsOpensInfoOrTheLockedDialog) {
  unlockUpTo(3);
  start();
  wait(0.3);
  press("Canvas/Map/Content/Levels/Level9");
  EXPECT_EQ(stack(), V{"levelLocked"});
  // The locked dialog has to be closed and gone before the second tap, or the stack would not hold
  // the info dialog alone.
  quillo::DialogController::instance->CloseCurrentDialog();
  wait(0.5);
  press("Canvas/Map/Content/Levels/Level2");
  EXPECT_EQ(stack(), V{"levelInfo"});
  EXPECT_EQ(quillo::LevelMapDialogController::instance->selectedLevelNumber, 2);
}

TEST_F(LevelMapTest, StartingALevelNeedsThePreloadAndAnOpenLevel) {
  unlockUpTo(3);
  start();
  EXPECT_FALSE(map().OpenGameScene(2)) << "within the first second the puzzle is not loading yet";
  // The puzzle's background load begins after one second on the map, and OpenGameScene() refuses
  // to run until it exists.
  wait(1.1);
  ASSERT_TRUE(LevelsMap::asyncLoad);
  // The refused attempt comes before the accepted one on purpose: it must not use up the visit's
  // single start.
  EXPECT_FALSE(map().OpenGameScene(4)) << "a locked level";
  EXPECT_TRUE(map().OpenGameScene(2));
  EXPECT_FALSE(map().OpenGameScene(3)) << "one start per visit";
  frames(2);
  EXPECT_EQ(scene().buildIndex(), quillo::kMainScene);
  // Level 2 on the map is index 1 in the puzzle, which counts from 0.
  EXPECT_EQ(quillo::GameState::currentLevel.get(), 1);
}

// Exercises the same start through the inspector's command. Level 3 is refused as locked and level
// 0 as out of range, both by a reply with ok set to false.
TEST_F(LevelMapTest, DriverPlayCommandRefusesLockedLevels) {
  unlockUpTo(2);
  start();
  auto& inspector = engine::Inspector::shared();
  ASSERT_TRUE(inspector.hasCommand("play"));
  auto locked = inspector.runCommand("play", {{"cmd", "play"}, {"level", 3}});
  EXPECT_FALSE(locked["ok"].get<bool>());
  auto bad = inspector.runCommand("play", {{"cmd", "play"}, {"level", 0}});
  EXPECT_FALSE(bad["ok"].get<bool>());
  auto ok = inspector.runCommand("play", {{"cmd", "play"}, {"level", 2}});
  EXPECT_TRUE(ok["ok"].get<bool>()) << ok.dump();
  // No frame is stepped in the test itself, so the command has to bring the puzzle up before it
  // returns.
  EXPECT_EQ(scene().buildIndex(), quillo::kMainScene);
  EXPECT_FALSE(inspector.hasCommand("play")) << "the command leaves with the map";
}

// The daily reward on server time, as the map checks it on arrival.
class DailyRewardOnMapTest : public MapTest {
 protected:
  // A base for the server times, in seconds. The tests depend only on the offsets added to it.
  static constexpr std::int64_t kT0 = 13'400'000'000LL;
  // The server time is set before start() because the map decides about the reward while arriving.
  // The two frames give the dialog time to reach the stack.
  void arrive(std::int64_t server_time) {
    quillo::CurrencyHandler::SetCurServerTime(server_time);
    start();
    frames(2);
  }
  bool offered() {
    auto s = stack();
    return std::find(s.begin(), s.end(), "DailyReward") != s.end();
  }
};

// Follows one profile through a series of visits, with each step building on the claim time left
// by the one before, so the steps cannot be reordered. The reward is due when the server time is
// more than 86400 seconds past the last claim.
TEST_F(DailyRewardOnMapTest, OncePerServerDayNeverFromTheDeviceClock) {
  arrive(0);
  EXPECT_FALSE(offered()) << "no server time yet";
  EXPECT_EQ(game().lastClaimDailyRewardServerTime.get(), 0);

  arrive(kT0);
  EXPECT_FALSE(offered()) << "the first server time starts the first period";
  // The first known time is stored as if it were a claim, so a new player waits a day instead of
  // being paid at once.
  EXPECT_EQ(game().lastClaimDailyRewardServerTime.get(), kT0);

  arrive(kT0 + 86400);
  EXPECT_FALSE(offered()) << "exactly one day is not more than a day";

  // Coming back from a won level or the pause menu skips the check.
  SceneStatus::isGameLoadAfterWinLevel = true;
  // The server time used here would already make the reward due, so only the arrival flag can be
  // holding it back. The same goes for the pause case below.
  SceneStatus::winLevelNum = 1;
  arrive(kT0 + 86401);
  EXPECT_FALSE(offered());
  SceneStatus::isGameLoadAfterPause = true;
  SceneStatus::curLevelNum = 1;
  arrive(kT0 + 86401);
  EXPECT_FALSE(offered());

  // The same time as in the two skipped visits, now without a flag: one second over a day, so the
  // reward is offered.
  arrive(kT0 + 86401);
  ASSERT_TRUE(offered());
  EXPECT_TRUE(quillo::LevelMapDialogController::instance->hasReward);

  // The free spin pays and claims the day.
  const int coins = game().coins.get();
  ASSERT_NE(quillo::SpinWheel::instance, nullptr);
  wait(0.4);
  quillo::SpinWheel::instance->Spin();
  // Long enough for the wheel to stop and pay; the results are read only after that.
  wait(12.0);
  EXPECT_EQ(quillo::SpinWheel::instance->spinsPaid, 1);
  EXPECT_EQ(game().coins.get(), coins + quillo::SpinWheel::instance->coinMount.get());
  EXPECT_TRUE(quillo::CurrencyHandler::Alert()) << "the coin record moved with the balance";
  // The claim is dated with the server time of this visit, not with the previous claim plus a day.
  EXPECT_EQ(game().lastClaimDailyRewardServerTime.get(), kT0 + 86401);
  EXPECT_FALSE(quillo::LevelMapDialogController::instance->hasReward);

  // Same server day: nothing, however the phone's clock is set.
  platform::DeviceClock::advance(-5 * 86400.0);
  // This is 3599 seconds after the claim at kT0 + 86401, so the reward is not due whatever the
  // device clock says.
  arrive(kT0 + 90000);
  EXPECT_FALSE(offered()) << "moving the device clock back gives no second reward";
  // Offsets add up: five days cancel the earlier step back and three more put the clock three days
  // ahead. The line after the check takes those three off again, leaving the static offset at zero
  // for other tests.
  platform::DeviceClock::advance(5 * 86400.0 + 3 * 86400.0);
  arrive(kT0 + 90000);
  EXPECT_FALSE(offered()) << "nor forward";
  platform::DeviceClock::advance(-3 * 86400.0);

  // The last claim plus one day and one second, the smallest step that makes the reward due again.
  arrive(kT0 + 86401 + 86401);
  EXPECT_TRUE(offered()) << "the next server day pays again";
}

TEST_F(DailyRewardOnMapTest, AClosedWheelOffersTheRewardAgainNextVisit) {
  game().lastClaimDailyRewardServerTime = kT0;
  game().Save();
  // 100000 seconds is more than a day after the stored claim, so the wheel is due. Closing it must
  // leave the claim time alone, which is why the same server time offers it again.
  arrive(kT0 + 100000);
  ASSERT_TRUE(offered());
  quillo::DialogController::instance->CloseCurrentDialog();
  wait(0.5);
  arrive(kT0 + 100000);
  EXPECT_TRUE(offered()) << "not claimed, so still due";
  EXPECT_EQ(game().lastClaimDailyRewardServerTime.get(), kT0);
}

// Every text that fits its rect at the normal size still fits at the largest,
// and the larger size shows.
TEST_F(LevelMapTest, LabelsStillFitAtTheLargestTextSize) {
  QUILLO_REQUIRE_FONT();
  start();
  frames(30);
  const auto normal = testsupport::textFits(scene().root());
  engine::DisplayOptions::textScale = 1.4f;
  start();
  frames(30);
  const auto largest = testsupport::textFits(scene().root());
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

// The top bar's panels and buttons sit side by side: none covers another.
TEST_F(LevelMapTest, TheTopBarsPanelsAndButtonsDoNotOverlap) {
  start();
  frames(30);
  engine::Node* bar = scene().root().find("Canvas/Hud/TopBar");
  ASSERT_NE(bar, nullptr);
  std::vector<std::pair<std::string, engine::Rect>> items;
  for (const auto& child : bar->children()) {
    items.emplace_back(child->name(), child->worldRect());
  }
  // Makes sure the bar really has its items, since the pair loop would pass without a single check
  // on an empty bar.
  ASSERT_GE(items.size(), 5u);
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Starting at i + 1 tests each pair once and keeps an item from being compared with itself.
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      const engine::Rect& a = items[i].second;
      const engine::Rect& b = items[j].second;
      // Two rectangles are apart when one ends before the other begins on either axis. Touching
      // edges count as apart because the comparisons allow equality.
      const bool apart =
          a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << items[i].first << " and " << items[j].first << " overlap";
    }
  }
}

}  // namespace
