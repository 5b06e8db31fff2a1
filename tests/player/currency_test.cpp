#include <type_traits>

#include <gtest/gtest.h>

#include "platform/atomic_file.hpp"
#include "player/coin_limits.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/game_backup_data_controller.hpp"
#include "player_fixture.hpp"
#include "support/log_capture.hpp"

namespace {

using quillo::CoinBalance;
using quillo::CurrencyController;
using quillo::CurrencyHandler;

// The balance can be read as a number but not assigned, so code outside the
// economy cannot change it.
static_assert(std::is_convertible_v<CoinBalance, int>);
// These traits judge access from an unrelated context, so a private assignment or constructor
// counts as absent. Barring construction as well closes the detour of making a balance from a
// number first.
static_assert(!std::is_assignable_v<CoinBalance&, int>);
static_assert(!std::is_constructible_v<CoinBalance, int>);

class CurrencyTest : public playertest::PlayerFixture {};

TEST_F(CurrencyTest, AGrantMovesBalanceAndRecordTogether) {
  std::vector<std::string> events;
  // The events are static and outlive the test, while the listeners capture locals by reference,
  // so both handles are kept and removed before the test ends.
  const auto changed =
      CurrencyController::onBalanceChanged.Add([&] { events.push_back("changed"); });
  const auto increased = CurrencyController::onBallanceIncreased.Add(
      [&](int amount) { events.push_back("increased " + std::to_string(amount)); });
  EXPECT_TRUE(CurrencyController::GrantCoins(30));
  EXPECT_EQ(game->coins, 330);
  EXPECT_EQ(CurrencyHandler::GetCurrencyHandler(), 330);
  EXPECT_TRUE(CurrencyHandler::Alert());
  // Comparing the whole list also fixes the order: the plain change notice comes before the one
  // with the amount.
  EXPECT_EQ(events, (std::vector<std::string>{"changed", "increased 30"}));
  CurrencyController::onBalanceChanged.Remove(changed);
  CurrencyController::onBallanceIncreased.Remove(increased);
  restart();
  EXPECT_EQ(game->coins, 330);
  EXPECT_TRUE(CurrencyHandler::Alert());
}

TEST_F(CurrencyTest, SpendingChecksTheBalanceAndADecreaseReportsThePositiveAmount) {
  int reported = 0;
  // Despite its name, this event is raised for a decrease too, and the amount carries no sign, so
  // a listener cannot tell the direction from it.
  const auto h = CurrencyController::onBallanceIncreased.Add([&](int a) { reported = a; });
  EXPECT_TRUE(CurrencyController::SpendCoins(50));
  EXPECT_EQ(game->coins, 250);
  EXPECT_EQ(reported, 50);
  EXPECT_EQ(CurrencyHandler::GetCurrencyHandler(), 250);
  // One coin more than the 250 left is refused, and neither a partial spend nor a negative balance
  // results.
  EXPECT_FALSE(CurrencyController::SpendCoins(251));
  EXPECT_EQ(game->coins, 250);
  // The bare decrease has no lower bound.
  CurrencyController::CurrencyCoinManageDecrease(300);
  EXPECT_EQ(game->coins, -50);
  CurrencyController::onBallanceIncreased.Remove(h);
}

TEST_F(CurrencyTest, GrantsStopAtTheMaximumAndNeverWrap) {
  struct Case {
    std::int32_t start, amount, expected;
  };
  for (const Case c : {Case{300, 45, 345}, Case{quillo::kMaxCoins - 1, 1, quillo::kMaxCoins},
                       Case{quillo::kMaxCoins, 5, quillo::kMaxCoins},
                       Case{quillo::kMaxCoins - 10, 2147483647, quillo::kMaxCoins},
                       // An older profile above the maximum keeps its balance.
                       Case{2147483646, 1, 2147483646}, Case{2147483646, 2147483647, 2147483646}}) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.amount));
    // The sum must not be formed in 32 bits: kMaxCoins - 10 plus 2147483647 would overflow, yet
    // has to give kMaxCoins. A start above the maximum comes back unchanged instead of being
    // pulled down.
    EXPECT_EQ(quillo::AddCoins(c.start, c.amount), c.expected);
  }
  // Subtraction stops at the lowest 32-bit value. It is written as -2147483647 - 1 because
  // 2147483648 does not fit an int literal.
  EXPECT_EQ(quillo::SubtractCoins(-2147483647, 10), -2147483647 - 1);
  // Through the economy: balance and record stop together.
  ASSERT_TRUE(CurrencyController::GrantCoins(quillo::kMaxCoins));
  EXPECT_EQ(game->coins, quillo::kMaxCoins);
  EXPECT_EQ(CurrencyHandler::GetCurrencyHandler(), quillo::kMaxCoins);
  // A grant at the maximum still returns true: the result says that the check passed, not that the
  // balance rose.
  EXPECT_TRUE(CurrencyController::GrantCoins(1));
  EXPECT_EQ(game->coins, quillo::kMaxCoins);
  EXPECT_TRUE(CurrencyHandler::Alert());
}

TEST_F(CurrencyTest, AnEditedCoinCountIsCaughtAndCleared) {
  CurrencyController::GrantCoins(20);
  endFrame();
  stop();
  // Rewrite the save file with more coins, keeping its save number so the file
  // itself looks current; the record of the balance still says 320.
  auto decoded = quillo::SaveFileFormat::Decode(*platform::AtomicFile::read(saveFile()));
  auto& file = std::get<quillo::SaveFileFormat::Decoded>(decoded);
  file.data.coins = 99999;
  // The write returns something that tests true on an error, so ASSERT_FALSE here means the file
  // was written.
  ASSERT_FALSE(platform::AtomicFile::write(
      saveFile(), quillo::SaveFileFormat::Encode(file.data, file.sequence)));
  dir.reopen();
  start();
  // Loading takes the edited count as it is; the mismatch comes to light only when Alert runs.
  EXPECT_EQ(game->coins, 99999);
  testsupport::LogCapture log;
  // The failing call also sets balance and record to agree at 0, which is why the second call
  // below returns true.
  EXPECT_FALSE(CurrencyHandler::Alert());
  EXPECT_TRUE(log.contains("the coin balance 99999 disagrees with its record 320"));
  EXPECT_EQ(game->coins, 0);
  EXPECT_TRUE(CurrencyHandler::Alert());
  restart();
  EXPECT_EQ(game->coins, 0);
  EXPECT_TRUE(CurrencyHandler::Alert());
}

TEST_F(CurrencyTest, AFailedCheckGrantsNothing) {
  CurrencyHandler::SetCurrencyHandler(1);
  int events = 0;
  const auto h = CurrencyController::onBalanceChanged.Add([&] { ++events; });
  EXPECT_FALSE(CurrencyController::GrantCoins(100));
  EXPECT_EQ(game->coins, 0);
  EXPECT_EQ(events, 1) << "the cleared balance is told once; nothing is granted";
  CurrencyController::onBalanceChanged.Remove(h);
}

TEST_F(CurrencyTest, StartRoutinePutsWorkingValuesBack) {
  EXPECT_EQ(CurrencyHandler::GetExtraWordStep(), 0);
  CurrencyHandler::SetVideoPrizeMount(45);
  CurrencyHandler::SetExtraWordTarget(9);
  // A step of 0 counts as not set yet, so the routine writes step 1 and target 5, replacing the 9
  // set just before. With step 3 further down, the target of 12 survives.
  CurrencyHandler::RunStartRoutine();
  EXPECT_EQ(CurrencyHandler::GetExtraWordStep(), 1);
  EXPECT_EQ(CurrencyHandler::GetExtraWordTarget(), 5);
  EXPECT_EQ(CurrencyHandler::GetVideoPrizeMount(), 30);
  CurrencyHandler::SetExtraWordStep(3);
  CurrencyHandler::SetExtraWordTarget(12);
  CurrencyHandler::RunStartRoutine();
  EXPECT_EQ(CurrencyHandler::GetExtraWordTarget(), 12) << "a step already set is left alone";
}

TEST_F(CurrencyTest, EveryKeyReadsZeroUntilWrittenAndKeepsItsName) {
  EXPECT_EQ(CurrencyHandler::GetUserAvatarNum(), 0);
  EXPECT_EQ(CurrencyHandler::GetPlayerDisplayName(), "");
  EXPECT_EQ(CurrencyHandler::GetCurServerTime(), 0);
  CurrencyHandler::SetPlayerReferral("ABC123");
  CurrencyHandler::SetExtraWordStep(2);
  // This value needs more than 32 bits, so it would come back changed if the setter, the store or
  // the getter narrowed it.
  CurrencyHandler::SetCurServerTime(13400000000LL);
  CurrencyHandler::SetWordStackLevels("{\"level\":3}");
  CurrencyHandler::SetLevel1StarsCount(3);
  restart();
  // Reading by literal key pins the stored names, which differ from the accessor names in places,
  // such as "PlayerReferralId". Renaming a key would cut existing profiles off from their saved
  // values.
  auto& obscured = dir.settings().obscured();
  EXPECT_EQ(obscured.getString("PlayerReferralId"), "ABC123");
  EXPECT_EQ(obscured.getInt("ExtraWordSteps"), 2);
  EXPECT_EQ(obscured.getLong("CurServerTime_"), 13400000000LL);
  EXPECT_EQ(obscured.getString("WordStackLevel"), "{\"level\":3}");
  EXPECT_EQ(CurrencyHandler::GetLevel1StarsCount(), 3);
  // The test never sets this amount, yet it is not 0, because the first run has already written
  // it.
  EXPECT_EQ(CurrencyHandler::GetReferralPrizeMount(), CurrencyHandler::kFirstRunReferralPrizeMount);
}

}  // namespace
