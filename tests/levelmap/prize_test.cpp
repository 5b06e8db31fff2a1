/*
 * Checks the coins paid for a version update, the panel where the player picks one of several
 * boxes, and the pool that hands out node copies. The version test calls a plain function; the
 * others place the component or panel in the intro scene and call it directly. One exception loads
 * the map itself, to see that a new player is paid nothing there.
 */
#include "levelmap/prize.hpp"

#include <gtest/gtest.h>

#include "engine/ui/image.hpp"
#include "map_fixture.hpp"
#include "player/currency_handler.hpp"
#include "support/log_capture.hpp"

namespace {

using quillo::UpdatePrizeController;

// The dots are dropped and the digits read as one number, so 1.2.3 is 123 and 1.10 is 110. Text
// with other characters, without digits or with too many of them gives no number, and an update
// cannot be judged by it.
TEST(UpdatePrize, VersionsCompareAsTheirDigits) {
  struct Case {
    const char* text;
    std::optional<long long> number;
  };
  const Case cases[] = {{"1.2.3", 123},
                        {"1.10", 110},
                        {"2.0.0", 200},
                        {"7", 7},
                        {"1.2-beta", std::nullopt},
                        {"", std::nullopt},
                        {"..", std::nullopt},
                        {"1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0", std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(UpdatePrizeController::VersionNumber(c.text), c.number) << c.text;
  }
}

class UpdatePrizeTest : public maptest::MapTest {};

TEST_F(UpdatePrizeTest, EachHigherVersionPaysOnce) {
  struct Case {
    const char* what;
    const char* stored;
    const char* running;
    bool paid;
  };
  const Case cases[] = {
      {"1.9 to 1.10: 19 < 110", "1.9", "1.10", true},
      {"2.0.0 to 2.1: 200 is not below 21", "2.0.0", "2.1", false},
      {"the same version", "1.0.0", "1.0.0", false},
      {"a version that is not digits", "1.0", "1.1-rc", false},
  };
  start(quillo::kIntroScene);
  auto& c = scene().root().addChild("Prize").addComponent<UpdatePrizeController>();
  // The rows share one component and one profile, so each writes its own stored version and reads
  // the balance afresh before checking.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    game().curAppVersion = std::string(k.stored);
    game().Save();
    const int coins = game().coins.get();
    c.runningVersion = k.running;
    testsupport::LogCapture log;
    EXPECT_EQ(c.Check(), k.paid);
    EXPECT_EQ(game().coins.get(), coins + (k.paid ? 130 : 0));
    // A payout also stores the running version. That is what makes the second Check return false,
    // since 110 is no longer below 110; an unpaid row keeps the old version.
    EXPECT_EQ(game().curAppVersion.get(), k.paid ? std::string(k.running) : std::string(k.stored));
    EXPECT_TRUE(quillo::CurrencyHandler::Alert());
    EXPECT_FALSE(c.Check()) << "never twice";
  }
}

TEST_F(UpdatePrizeTest, AFreshInstallPaysNothingOnTheMap) {
  const int coins = game().coins.get();
  start();
  frames(3);
  EXPECT_EQ(game().coins.get(), coins);
}

TEST_F(UpdatePrizeTest, PickABoxOpensOnlyTheFirstBoxTapped) {
  start(quillo::kIntroScene);
  engine::Node& panel = scene().root().adopt(quillo::makeRewardBoxPanel({10, 20, 30}));
  frames(1);
  auto boxes = panel.getComponentsInChildren<quillo::RewardBox>();
  ASSERT_EQ(boxes.size(), 3u);
  // Both taps fall in the same frame, so the first has to lock the others at once. The third box
  // stays closed and keeps sprite 0.
  boxes[1]->OnBoxClick();
  boxes[2]->OnBoxClick();
  EXPECT_TRUE(boxes[1]->opened);
  EXPECT_FALSE(boxes[2]->opened);
  EXPECT_EQ(boxes[2]->RewardBoxIcon->sprite, boxes[2]->boxSpriteStatus[0]);
  EXPECT_TRUE(panel.find("RewardMount")->activeSelf());
  // This is 306 frames, just past the five seconds. The panel is destroyed by then, so it is
  // looked up by name and the old references must not be used.
  wait(5.1);
  EXPECT_EQ(scene().root().find("RewardPanel"), nullptr) << "the panel closes after five seconds";
}

TEST_F(UpdatePrizeTest, PoolsHandOutCopiesAsEachKindWants) {
  start(quillo::kIntroScene);
  auto& holder = scene().root().addChild("Pool");
  auto& pool = holder.addComponent<quillo::ObjectPooler>();
  pool.poolAmount = 2;
  pool.templates = {[] { return std::make_unique<engine::Node>("Coin"); }};
  pool.Fill();
  ASSERT_EQ(pool.pooledObjects.size(), 2u);
  engine::Node* a = pool.GetPooledObject();
  // The pool hands a copy out inactive and counts it as idle until the caller activates it.
  // Without this line the next call could return the same copy.
  a->setActive(true);
  engine::Node* b = pool.GetPooledObject();
  EXPECT_NE(a, b) << "coins: an idle copy";
  b->setActive(true);
  engine::Node* c = pool.GetPooledObject();
  EXPECT_EQ(pool.pooledObjects.size(), 3u) << "all out: a new copy";
  EXPECT_FALSE(c->activeSelf());
  // In this mode a copy may be returned even while it is in use, so the pool does not grow.
  pool.handout = quillo::ObjectPooler::Handout::RandomAny;
  pool.GetPooledObject();
  EXPECT_EQ(pool.pooledObjects.size(), 3u) << "stars reuse any copy";
  // The list holds plain pointers, so clearing it destroys no node. With an amount of 0 Fill adds
  // nothing, although a template is set.
  pool.pooledObjects.clear();
  pool.poolAmount = 0;
  pool.Fill();
  EXPECT_TRUE(pool.pooledObjects.empty());
}

}  // namespace
