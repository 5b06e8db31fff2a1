/*
 * Checks the prize wheel from its arithmetic up to the daily dialog on the map. The first tests
 * run the sector, table and motion code alone with a seeded generator. The others open the wheel
 * through openWheel, call Spin or TryAds and let frames pass until spinsPaid shows a payout. The
 * free spin comes first; a second one needs a video watched to its end. Balances are compared
 * before and after, because the prize depends on where the wheel stops.
 */
#include "levelmap/spin_wheel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/inspector.hpp"
#include "engine/random.hpp"
#include "framework/sound.hpp"
#include "levelmap/prize.hpp"
#include "map_fixture.hpp"
#include "player/currency_handler.hpp"
#include "support/fake_ad_network.hpp"

namespace {

using quillo::SpinPrize;
using quillo::SpinSector;
using quillo::SpinTable;

TEST(SpinWheelPrizes, SectorsByStopAngle) {
  struct Case {
    float angle;
    int sector;
  };
  // Eight sectors of 45 degrees, each owning its lower edge: 44.99 is sector 1 and 45 is sector 2.
  // A full 360 belongs to sector 8 and does not wrap round to sector 1.
  const Case cases[] = {{0.f, 1},   {44.99f, 1}, {45.f, 2},  {90.f, 3},   {135.f, 4}, {180.f, 5},
                        {225.f, 6}, {270.f, 7},  {315.f, 8}, {359.9f, 8}, {360.f, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(SpinSector(c.angle), c.sector) << c.angle;
  }
  // Angles outside 0 to 360 have no sector, so a caller has to normalise first.
  EXPECT_FALSE(SpinSector(-0.5f).has_value());
  EXPECT_FALSE(SpinSector(360.5f).has_value());
  EXPECT_EQ(SpinPrize(SpinTable::DailyFree, *SpinSector(45.f)), 60);
  EXPECT_EQ(SpinPrize(SpinTable::DailyFree, *SpinSector(360.f)), 15);
  // Only the daily spin after a video pays 120 in sector 4.
  EXPECT_EQ(SpinPrize(SpinTable::DailyFree, 4), 75);
  EXPECT_EQ(SpinPrize(SpinTable::DailyAfterVideo, 4), 120);
  EXPECT_EQ(SpinPrize(SpinTable::VideoWheel, 4), 75);
  // In float, 360 minus a millionth rounds to 360 itself, which is why the sector lookup has to
  // accept that value.
  EXPECT_FLOAT_EQ(quillo::SpinNormalize(-1e-6f), 360.f) << "a hair below zero stays in sector 8";
  EXPECT_FLOAT_EQ(quillo::SpinNormalize(-90.f), 270.f);
}

TEST(SpinWheelPrizes, TenThousandSeededSpinsFollowTheTable) {
  engine::Random rng;
  // A fixed seed gives the same spins on each run, so the tolerances below cannot fail by chance.
  rng.seed(20261223);
  std::array<int, 8> hits{};
  double paid = 0.0;
  constexpr int kSpins = 10000;
  for (int i = 0; i < kSpins; ++i) {
    const float stop = quillo::SimulateSpin(rng.range(0.f, 360.f), rng);
    auto sector = SpinSector(stop);
    ASSERT_TRUE(sector.has_value()) << stop;
    // Sectors count from 1, the array from 0.
    ++hits[static_cast<std::size_t>(*sector - 1)];
    paid += SpinPrize(SpinTable::DailyFree, *sector);
  }
  for (int s = 0; s < 8; ++s) {
    const double share = hits[static_cast<std::size_t>(s)] / static_cast<double>(kSpins);
    // The tolerance is absolute: 1050 to 1450 hits out of 10000 pass for each sector. The average
    // payout below has a relative one of 2 percent, about 43.49 to 45.26 coins.
    EXPECT_NEAR(share, 1.0 / 8.0, 0.02) << "sector " << s + 1;
  }
  // 44.375 coins a spin on the free table.
  EXPECT_NEAR(paid / kSpins, 44.375, 44.375 * 0.02);
  // The same seed spins the same wheel.
  engine::Random a;
  engine::Random b;
  a.seed(7);
  b.seed(7);
  // Compared without a tolerance, because the start angle and the state of the generator alone
  // decide the stop.
  EXPECT_EQ(quillo::SimulateSpin(10.f, a), quillo::SimulateSpin(10.f, b));
}

TEST(SpinWheelPrizes, TheMotionWindsUpRunsAndSlowsDown) {
  engine::Random rng;
  rng.seed(3);
  quillo::SpinMotion m;
  m.begin(100.f);
  const float dt = 1.f / 60.f;
  int frames = 0;
  // Each phase is stepped until it ends and its frames are counted. The wind-up should take about
  // 60 frames and the full speed about 120, with 0.05 s or three frames of slack.
  while (m.phase() == quillo::SpinMotion::Phase::WindUp) {
    m.step(dt, rng);
    ++frames;
  }
  EXPECT_NEAR(static_cast<float>(frames) * dt, 1.f, 0.05f) << "full speed after one second";
  EXPECT_FLOAT_EQ(m.speed(), 700.f);
  frames = 0;
  while (m.phase() == quillo::SpinMotion::Phase::FullSpeed) {
    m.step(dt, rng);
    ++frames;
  }
  EXPECT_NEAR(static_cast<float>(frames) * dt, 2.f, 0.05f);
  float last_speed = m.speed();
  int turning_frames = 0;
  // The cap turns a wheel that never stops into a failed done() check instead of a test that
  // hangs.
  while (!m.done() && turning_frames < 100000) {
    m.step(dt, rng);
    EXPECT_LE(m.speed(), last_speed + 1e-3f) << "it never speeds up while slowing";
    last_speed = m.speed();
    ++turning_frames;
  }
  EXPECT_TRUE(m.done());
  // The wheel has to rest on its target, since the prize is read from the angle where it stops.
  EXPECT_FLOAT_EQ(m.angle(), m.target());
}

class DailyWheelTest : public maptest::MapTest {
 protected:
  // The last claim lies 90'000 seconds back, which is 25 hours, so the daily wheel is due. Claim
  // and server time must be set before the map starts, because the map opens the wheel as it comes
  // up; 0.4 s lets the dialog appear. The returned reference holds only while that dialog is open.
  quillo::SpinWheel& openWheel() {
    game().lastClaimDailyRewardServerTime = 13'000'000'000LL;
    game().Save();
    quillo::CurrencyHandler::SetCurServerTime(13'000'000'000LL + 90'000);
    start();
    wait(0.4);
    EXPECT_NE(quillo::SpinWheel::instance, nullptr);
    return *quillo::SpinWheel::instance;
  }
};

TEST_F(DailyWheelTest, TwoQuickTapsStartOneSpinAndThePrizeIsPaidOnce) {
  quillo::SpinWheel& w = openWheel();
  const int coins = game().coins.get();
  w.Spin();
  // One repeat comes in the same frame and one a frame later, so the wheel must refuse from the
  // moment of the first call, not from its first movement.
  w.Spin();
  frames(1);
  w.Spin();
  wait(12.0);
  EXPECT_EQ(w.spinsPaid, 1);
  // coinMount holds the prize of the latest spin, so the balance must have grown by exactly that
  // amount.
  EXPECT_EQ(game().coins.get(), coins + w.coinMount.get());
  EXPECT_FALSE(w.collectPrizeBtn->activeSelf());
  EXPECT_TRUE(w.prizeWheelCoin->activeSelf());
  // No video network in tests: the continue button is the way out.
  EXPECT_TRUE(w.continueGameBtn->activeSelf());
  w.Spin();
  wait(6.0);
  EXPECT_EQ(w.spinsPaid, 1) << "claimed: a second free spin does nothing";
}

TEST_F(DailyWheelTest, APaidSpinSendsItsPooledCoinsFlyingAndPutsThemAway) {
  quillo::SpinWheel& w = openWheel();
  ASSERT_NE(w.coinPool, nullptr);
  // The inspector is shared, and taking the notes empties them, so the second call returns only
  // what this spin noted.
  engine::Inspector::shared().takeNotes("effects");
  w.Spin();
  // Steps one frame at a time and stops at the payout, for at most 720 frames. A fixed wait could
  // overshoot and find the coins already put away.
  for (int i = 0; i < 60 * 12 && w.spinsPaid == 0; ++i) {
    frames(1);
  }
  ASSERT_EQ(w.spinsPaid, 1);
  const auto effects = engine::Inspector::shared().takeNotes("effects");
  EXPECT_NE(std::find(effects.begin(), effects.end(), "FlyingCoins"), effects.end());
  frames(2);
  int flying = 0;
  for (engine::Node* coin : w.coinPool->pooledObjects) {
    flying += coin->activeSelf() ? 1 : 0;
  }
  EXPECT_EQ(flying, quillo::SpinWheelBase::kFlyingCoins) << "the whole handful is out";
  wait(1.5);
  for (engine::Node* coin : w.coinPool->pooledObjects) {
    EXPECT_FALSE(coin->activeSelf()) << "back in the pool once it arrived";
  }
  // The pool is as large as one handful, so a larger count would mean that a coin was not free
  // when it was needed.
  EXPECT_EQ(w.coinPool->pooledObjects.size(),
            static_cast<std::size_t>(quillo::SpinWheelBase::kFlyingCoins))
      << "no copy made beyond the pool";
}

TEST_F(DailyWheelTest, AVideoSpinPaysFromTheBetterTable) {
  testsupport::ScopedFakeAds fake;
  testsupport::FakeAdNetwork& ads = *fake;
  // Fill alone changes nothing for the game; the fake passes its events on with Deliver. A video
  // has to be ready before the wheel opens and offers it.
  ads.Fill();
  ads.Deliver();
  quillo::SpinWheel& w = openWheel();
  w.Spin();
  wait(12.0);
  ASSERT_EQ(w.spinsPaid, 1);
  EXPECT_TRUE(w.videoPrizeBtn->activeSelf());
  // Read after the free spin was paid, so the later comparison covers the video spin alone.
  const int coins = game().coins.get();
  w.TryAds();
  EXPECT_TRUE(ads.IsShowing());
  ads.Deliver();
  wait(1.0);
  EXPECT_EQ(w.spinsPaid, 1) << "nothing turns before the video was watched";
  // The end of the video reaches the wheel with the Deliver that follows, and only then does the
  // second spin start.
  ads.Finish();
  ads.Deliver();
  wait(12.0);
  EXPECT_EQ(w.spinsPaid, 2);
  // The sector is worked out again from the resting angle, so the payout is checked against the
  // wheel the player sees. In sector 4 this table pays 120 instead of 75.
  auto sector = quillo::SpinSector(quillo::SpinNormalize(w.angle()));
  ASSERT_TRUE(sector);
  EXPECT_EQ(w.coinMount.get(), SpinPrize(SpinTable::DailyAfterVideo, *sector));
  EXPECT_EQ(game().coins.get(), coins + w.coinMount.get());
  EXPECT_TRUE(w.continueGameBtn->activeSelf());
}

TEST_F(DailyWheelTest, AVideoThatEndsAfterTheWheelIsGoneDoesNothing) {
  testsupport::ScopedFakeAds fake;
  testsupport::FakeAdNetwork& ads = *fake;
  ads.Fill();
  ads.Deliver();
  quillo::SpinWheel& w = openWheel();
  w.Spin();
  wait(12.0);
  ASSERT_EQ(w.spinsPaid, 1);
  w.TryAds();
  ASSERT_TRUE(ads.IsShowing());
  ads.Deliver();
  const int coins = game().coins.get();
  // Closes the wheel while its video is still showing. From here on w refers to a destroyed
  // object, so the test looks only at the static instance and the balance.
  quillo::DialogController::instance->CloseCurrentDialog();
  wait(1.0);
  ASSERT_EQ(quillo::SpinWheel::instance, nullptr) << "the wheel is gone";
  ads.Finish();
  ads.Deliver();
  wait(1.0);
  EXPECT_EQ(game().coins.get(), coins) << "nothing paid, nothing broken";
}

TEST_F(DailyWheelTest, WithoutAVideoTheErrorShowsAndContinueIsOffered) {
  quillo::SpinWheel& w = openWheel();
  // No ad network is installed here, so the request fails at once and the way on changes from the
  // video button to the continue button.
  w.TryAds();
  frames(1);
  auto s = stack();
  EXPECT_EQ(s.back(), "adsProcessError");
  EXPECT_FALSE(w.videoPrizeBtn->activeSelf());
  EXPECT_TRUE(w.continueGameBtn->activeSelf());
}

TEST_F(DailyWheelTest, ATamperedBalanceStartsNoSpin) {
  quillo::SpinWheel& w = openWheel();
  // Changes the handler's figure but not the coins in the profile, so the two disagree. Spin
  // compares them before it starts, refuses to turn and sets the coins to 0.
  quillo::CurrencyHandler::SetCurrencyHandler(quillo::CurrencyHandler::GetCurrencyHandler() + 999);
  w.Spin();
  wait(8.0);
  EXPECT_EQ(w.spinsPaid, 0);
  EXPECT_EQ(game().coins.get(), 0) << "the check cleared the balance";
}

TEST_F(DailyWheelTest, WithSoundOffNoTickPlaysAndTheCounterStays) {
  quillo::SpinWheel& w = openWheel();
  ASSERT_NE(quillo::Sound::instance, nullptr);
  quillo::Sound::instance->SetEnabled(false);
  w.Spin();
  // The wind-up takes one second, so the wheel is at full speed by now and has passed sector edges
  // without counting a tick.
  wait(1.5);
  EXPECT_EQ(w.soundTrackNum.get(), 0);
  quillo::Sound::instance->SetEnabled(true);
  wait(0.5);
  // Either sign is enough: the counter has moved on, or lastTime is no longer negative.
  EXPECT_GT(w.soundTrackNum.get() + (w.lastTime.get() >= 0.f ? 1 : 0), 0) << "ticks with sound on";
}

}  // namespace
