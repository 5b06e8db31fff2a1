#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend_on_database.hpp"

namespace {

using nlohmann::json;
using quillo::devserver::BackendOptions;
using testsupport::BackendOnDatabase;

class InvitationTest : public BackendOnDatabase {
 protected:
  BackendOptions clock(double* now) {
    BackendOptions o;
    o.now_utc_sec = [now] { return *now; };
    o.ticket_lifetime_sec = 30 * 86400.0;
    return o;
  }
};

TEST_P(InvitationTest, CountsThatPayAreTheServersToWrite) {
  auto& server = instance();
  auto [ticket, id] = device(server, "cheat");
  struct Case {
    const char* name;
    int code;  // 0: accepted
  } cases[] = {
      {"InvitedFriends", 1082},      // would pay 50 coins a friend at the next start
      {"InvitationRedeemed", 1082},  // would allow a second redeem
      {"LevelsPlayed", 1082},        // would qualify a friend who never played
      {"PlayerLeagueScore", 1082},   // the league's own server function writes it
      {"PlayerLevel", 0},           {"PlayerHighScore", 0},
  };
  for (const auto& c : cases) {
    auto r = call(server, "UpdatePlayerStatistics",
                  {{"Statistics", {{{"StatisticName", c.name}, {"Value", 1000}}}}}, ticket);
    EXPECT_EQ(r.body.value("errorCode", 0), c.code) << c.name << " " << r.body.dump();
  }
  // One refused name refuses the whole update.
  auto mixed = call(server, "UpdatePlayerStatistics",
                    {{"Statistics",
                      {{{"StatisticName", "GameLevel"}, {"Value", 9}},
                       {{"StatisticName", "InvitedFriends"}, {"Value", 9}}}}},
                    ticket);
  EXPECT_EQ(mixed.error(), "APINotEnabledForGameClientAccess");
  EXPECT_EQ(statistic(server, ticket, "GameLevel"), 0);
  EXPECT_EQ(statistic(server, ticket, "InvitedFriends"), 0);
}

TEST_P(InvitationTest, AFriendPaysOnlyAfterPlayingAndOnlyOnce) {
  double now = 1'800'000'000.0;
  auto& server = instance(clock(&now));
  auto [inviter, code] = device(server, "inviter");
  auto [friend_ticket, friend_id] = device(server, "friend");

  EXPECT_EQ(script(server, friend_ticket, "RedeemInvitation", {{"code", code}})["redeemed"], true);
  EXPECT_EQ(statistic(server, inviter, "InvitedFriends"), 0) << "the friend has not played yet";
  script(server, friend_ticket, "ReportLevelsPlayed", {{"levels", 4}});
  EXPECT_EQ(statistic(server, inviter, "InvitedFriends"), 0) << "four levels are not enough";
  script(server, friend_ticket, "ReportLevelsPlayed", {{"levels", 5}});
  EXPECT_EQ(statistic(server, inviter, "InvitedFriends"), 1);
  // More play, a second redeem or a lower report changes nothing.
  script(server, friend_ticket, "ReportLevelsPlayed", {{"levels", 30}});
  script(server, friend_ticket, "ReportLevelsPlayed", {{"levels", 1}});
  auto again = script(server, friend_ticket, "RedeemInvitation", {{"code", code}});
  EXPECT_EQ(again["reason"], "already_redeemed");
  EXPECT_EQ(statistic(server, inviter, "InvitedFriends"), 1);
  EXPECT_EQ(statistic(server, friend_ticket, "LevelsPlayed"), 30);

  struct Bad {
    json args;
    const char* reason;
  } bad[] = {{{{"levels", -1}}, "bad_request"},
             {{{"levels", "5"}}, "bad_request"},
             {json::object(), "bad_request"}};
  for (const auto& b : bad) {
    EXPECT_EQ(script(server, friend_ticket, "ReportLevelsPlayed", b.args)["reason"], b.reason)
        << b.args.dump();
  }
  EXPECT_EQ(script(server, inviter, "RedeemInvitation", {{"code", code}})["reason"], "own_code");
}

TEST_P(InvitationTest, PaidFriendsAreCappedPerInviterPerDay) {
  // The day is the title's (Tehran by default): at 21:00 UTC it is tomorrow there.
  double now = 1'800'000'000.0 - std::fmod(1'800'000'000.0, 86400.0) + 12 * 3600.0;
  BackendOptions o = clock(&now);
  o.invitation_daily_limit = 3;
  auto& server = instance(o);
  auto [inviter, code] = device(server, "popular");
  for (int i = 0; i < 5; ++i) {
    auto [t, id] = device(server, "scripted-" + std::to_string(i));
    script(server, t, "ReportLevelsPlayed", {{"levels", 5}});
    ASSERT_EQ(script(server, t, "RedeemInvitation", {{"code", code}})["redeemed"], true);
  }
  EXPECT_EQ(statistic(server, inviter, "InvitedFriends"), 3) << "three a day";
  now += 6 * 3600.0;  // 18:00 UTC, 21:30 in Tehran: the same day
  EXPECT_EQ(statistic(server, inviter, "InvitedFriends"), 3);
  now += 2 * 3600.0;  // 20:00 UTC, 23:30 in Tehran
  EXPECT_EQ(statistic(server, inviter, "InvitedFriends"), 3);
  now += 1 * 3600.0;  // 21:00 UTC, 00:30 in Tehran: a new day, the rest are counted
  EXPECT_EQ(statistic(server, inviter, "InvitedFriends"), 5);
}

TEST_P(InvitationTest, SimultaneousRedeemsOfOneFriendCreditOneInviter) {
  // One friend's many calls at once, spread over two instances, each naming
  // another inviter: one redeem, one credit.
  auto& a = instance();
  auto& b = instance();
  std::vector<std::pair<std::string, std::string>> inviters;
  for (int i = 0; i < 8; ++i) {
    inviters.push_back(device(a, "inviter-" + std::to_string(i)));
  }
  auto [friend_ticket, friend_id] = device(a, "busy-friend");
  script(a, friend_ticket, "ReportLevelsPlayed", {{"levels", 9}});
  std::atomic<int> redeemed{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> calls;
  for (int i = 0; i < 16; ++i) {
    calls.emplace_back([&, i] {
      while (!go) {
        std::this_thread::yield();
      }
      auto& on = i % 2 == 0 ? a : b;
      auto r = call(on, "ExecuteCloudScript",
                    {{"FunctionName", "RedeemInvitation"},
                     {"FunctionParameter", {{"code", inviters[i % inviters.size()].second}}}},
                    friend_ticket);
      if (r.http == 200 && r.data()["FunctionResult"].value("redeemed", false)) {
        ++redeemed;
      }
    });
  }
  go = true;
  for (auto& t : calls) {
    t.join();
  }
  EXPECT_EQ(redeemed.load(), 1);
  int credited = 0;
  for (const auto& [ticket, id] : inviters) {
    credited += statistic(b, ticket, "InvitedFriends");
  }
  EXPECT_EQ(credited, 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, InvitationTest,
                         ::testing::ValuesIn(testsupport::storesUnderTest()),
                         [](const auto& param_info) { return param_info.param; });

}  // namespace
