#include "store_copy.hpp"

#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "backend_on_database.hpp"

namespace {

using nlohmann::json;
using quillo::devserver::Backend;
using quillo::devserver::BackendOptions;
using quillo::devserver::Store;
using testsupport::BackendOnDatabase;

// Players moved from the SQLite file of one instance to the PostgreSQL
// database of several: everything a player had is there, under the same ids.
class StoreCopyTest : public BackendOnDatabase {
 protected:
  void SetUp() override {
    if (GetParam() != "postgres") {
      GTEST_SKIP() << "the move goes to PostgreSQL";
    }
    BackendOnDatabase::SetUp();
    source_ = std::filesystem::temp_directory_path() /
              ("quillo-move-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(source_);
  }
  void TearDown() override {
    BackendOnDatabase::TearDown();
    for (const char* suffix : {"", "-wal", "-shm"}) {
      std::filesystem::remove(source_.string() + suffix);
    }
  }
  std::filesystem::path source_;
};

TEST_P(StoreCopyTest, EverythingAPlayerHadArrivesUnderTheSameIds) {
  std::string error;
  std::string device_id;
  std::string email_id;
  {
    auto sqlite = Store::open(source_.string(), error);
    ASSERT_TRUE(sqlite) << error;
    BackendOptions o;
    o.password_iterations = 1000;
    o.title_data = {{"LeaguePeriodNumber", "3"}, {"PrizeMountText", "جایزه\tبا\nخط"}};
    Backend old(*sqlite, o);
    auto [t1, id1] = device(old, "phone-1");
    device_id = id1;
    ASSERT_EQ(call(old, "RegisterPlayFabUser",
                   {{"Email", "m@x.org"},
                    {"Password", "right-one"},
                    {"Username", "mover"},
                    {"DisplayName", "بازیکن"}})
                  .http,
              200);
    auto login =
        call(old, "LoginWithEmailAddress", {{"Email", "m@x.org"}, {"Password", "right-one"}});
    const std::string t2 = login.data()["SessionTicket"];
    email_id = login.data()["PlayFabId"];
    ASSERT_EQ(call(old, "LinkCustomID", {{"CustomId", "key"}}, t2).http, 200);
    for (const auto& [t, score] : {std::pair{t1, 40}, std::pair{t2, 90}}) {
      ASSERT_EQ(
          call(old, "UpdatePlayerStatistics",
               {{"Statistics", {{{"StatisticName", "PlayerHighScore"}, {"Value", score}}}}}, t)
              .http,
          200);
    }
    ASSERT_EQ(call(old, "UpdateUserData", {{"Data", {{"QuilloSave", "a\\b\tc"}}}}, t2).http, 200);
    script(old, t1, "RedeemInvitation", {{"code", email_id}, {"levels", 7}});
  }
  const auto copied = quillo::devserver::copySqliteToPostgres(source_.string(), location());
  ASSERT_TRUE(copied.ok()) << copied.error;
  EXPECT_EQ(copied.rows.at("players"), 2);
  EXPECT_EQ(copied.rows.at("invitations"), 1);

  auto& moved = instance();
  // The same players, the same sign-ins, the same tickets' key.
  auto [t1, id1] = device(moved, "phone-1");
  EXPECT_EQ(id1, device_id);
  auto login =
      call(moved, "LoginWithEmailAddress", {{"Email", "m@x.org"}, {"Password", "right-one"}});
  ASSERT_EQ(login.http, 200);
  EXPECT_EQ(login.data()["PlayFabId"], email_id);
  EXPECT_EQ(call(moved, "LoginWithCustomID", {{"CustomId", "key"}}).data()["PlayFabId"], email_id);
  const std::string t2 = login.data()["SessionTicket"];
  auto board = call(moved, "GetLeaderboard",
                    {{"StatisticName", "PlayerHighScore"},
                     {"ProfileConstraints", {{"ShowDisplayName", true}}}},
                    t2)
                   .data()["Leaderboard"];
  ASSERT_EQ(board.size(), 2u);
  EXPECT_EQ(board[0]["PlayFabId"], email_id);
  EXPECT_EQ(board[0]["DisplayName"], "بازیکن");
  EXPECT_EQ(call(moved, "GetUserData", json::object(), t2).data()["Data"]["QuilloSave"]["Value"],
            "a\\b\tc");
  EXPECT_EQ(call(moved, "GetTitleData", json::object(), t2).data()["Data"]["PrizeMountText"],
            "جایزه\tبا\nخط");
  EXPECT_EQ(statistic(moved, t2, "InvitedFriends"), 1) << "the friend had played enough";
  EXPECT_EQ(script(moved, t1, "RedeemInvitation", {{"code", email_id}})["reason"],
            "already_redeemed");
  // New players and scores continue after the moved ones.
  auto [t3, id3] = device(moved, "phone-new");
  EXPECT_NE(id3, id1);
  ASSERT_EQ(call(moved, "UpdatePlayerStatistics",
                 {{"Statistics", {{{"StatisticName", "PlayerHighScore"}, {"Value", 90}}}}}, t3)
                .http,
            200);
  auto ties = call(moved, "GetLeaderboard", {{"StatisticName", "PlayerHighScore"}}, t3)
                  .data()["Leaderboard"];
  EXPECT_EQ(ties[1]["PlayFabId"], id3) << "an equal score reached later stays behind";

  // A database that already has players is refused, and keeps what it has.
  const auto again = quillo::devserver::copySqliteToPostgres(source_.string(), location());
  EXPECT_FALSE(again.ok());
  EXPECT_NE(again.error.find("already holds 3 players"), std::string::npos) << again.error;
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreCopyTest, ::testing::ValuesIn(testsupport::storesUnderTest()),
                         [](const auto& param_info) { return param_info.param; });

}  // namespace
