#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "autoplay.hpp"
#include "dev_server_process.hpp"
#include "driver_session.hpp"
#include "game_state.hpp"

namespace {

using e2e::dialogs;
using e2e::press;
using nlohmann::json;

// Holds once the check has ended with a remote version; a null remote keeps the wait going. The
// section is tested first because a const lookup needs the key to exist. Tests assert this again
// on the state they get back, so a wait that ended without it fails with that state printed.
bool checked(const json& s) {
  return s.contains("update") && !s["update"]["checking"].get<bool>() &&
         !s["update"]["remote"].is_null();
}

TEST(UpdateCheck, ANewerVersionIsOfferedOncePerStartAndItsButtonsWork) {
  auto server_dir = e2e::makeTempDir("update-server");
  e2e::DevServerProcess server(server_dir, {"--latest-version", "9.9.9"});
  ASSERT_TRUE(server.up());
  auto data = e2e::makeTempDir("update-player");
  // Both starts share the player's data, so the second one shows that pressing Later in the first
  // does not silence the offer for good.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("start " + std::to_string(run + 1));
    e2e::DriverSession game({"--server", server.url()}, data);
    json s = game.waitForState(checked);
    ASSERT_TRUE(checked(s)) << s.dump();
    EXPECT_EQ(s["update"]["remote"], "9.9.9");
    // The whole list is compared, so a second open dialog fails here as well.
    EXPECT_EQ(dialogs(s), std::vector<std::string>{"updateMenu"});
    if (run == 0) {
      press(game, "UpdateDialog/Panel/Later");
    } else {
      press(game, "UpdateDialog/Panel/Update");
    }
    EXPECT_TRUE(dialogs(game.send({{"cmd", "state"}})).empty()) << "either button closes it";
    // Off to the map and back: the check does not run again in this start.
    press(game, "Canvas/Play");
    game.send({{"cmd", "wait"}, {"seconds", 1.0}});
    json map = game.send({{"cmd", "state"}});
    ASSERT_EQ(map["scene"]["name"], "LevelMap");
    // Its back key asks whether to leave for the intro.
    game.send({{"cmd", "back"}});
    game.send({{"cmd", "wait"}, {"seconds", 0.5}});
    ASSERT_EQ(dialogs(game.send({{"cmd", "state"}})), std::vector<std::string>{"YesNo"});
    press(game, "YesNoDialog/Panel/Yes");
    game.send({{"cmd", "wait"}, {"seconds", 1.0}});
    s = game.send({{"cmd", "state"}});
    EXPECT_EQ(s["scene"]["index"], 0) << "back in the intro";
    EXPECT_TRUE(dialogs(s).empty()) << "offered once per start, not on each visit";
    EXPECT_EQ(game.quit(), 0);
  }
  std::filesystem::remove_all(data);
  std::filesystem::remove_all(server_dir);
}

// The build's own version, and a page text without a dot, which is no version.
TEST(UpdateCheck, TheSameVersionOrNoVersionOffersNothing) {
  const std::vector<std::vector<std::string>> pages = {{}, {"--latest-version", "2"}};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.empty() ? "own version" : page[1]);
    auto server_dir = e2e::makeTempDir("update-same");
    e2e::DevServerProcess server(server_dir, page);
    ASSERT_TRUE(server.up());
    e2e::DriverSession game({"--server", server.url(), "--no-render"});
    json s = game.waitForState(checked);
    ASSERT_TRUE(checked(s)) << s.dump();
    EXPECT_FALSE(s["update"]["offered"].get<bool>());
    EXPECT_TRUE(dialogs(s).empty());
    EXPECT_EQ(game.quit(), 0);
    std::filesystem::remove_all(server_dir);
  }
}

TEST(Invite, SharingWritesThePictureOfTheScreensTopAndReportsIt) {
  auto server_dir = e2e::makeTempDir("invite-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  e2e::DriverSession game({"--server", server.url()});
  // The code is the backend id, known once the sign-in is through.
  json s = game.waitForState([](const json& st) { return st["online"]["logged_in"].get<bool>(); });
  const std::string code = s["online"]["player_id"].get<std::string>();
  ASSERT_FALSE(code.empty());
  press(game, "Canvas/Invite");
  ASSERT_EQ(dialogs(game.send({{"cmd", "state"}})), std::vector<std::string>{"InviteFriends"});
  press(game, "InviteFriendsDialog/Panel/Share");
  s = game.send({{"cmd", "state"}});
  ASSERT_TRUE(s["share"]["ok"].get<bool>()) << s["share"].dump();
  EXPECT_NE(s["share"]["text"].get<std::string>().find(code), std::string::npos)
      << "the message carries the code";
  // The desktop copies the text, and says so and nothing more.
  EXPECT_TRUE(s["share"]["copied"].get<bool>());
  EXPECT_EQ(s["clipboard"], s["share"]["text"]) << "a paste finds the invitation";
  const std::string told = e2e::textAt(game, "InviteFriendsDialog/Panel/Status");
  EXPECT_NE(told.find("کپی شد"), std::string::npos) << told;
  EXPECT_EQ(told.find("آماده"), std::string::npos) << told;
  e2e::keepScreenshot(game, "invite_shared");
  const std::filesystem::path file = s["share"]["file"].get<std::string>();
  EXPECT_EQ(file.parent_path().parent_path(), game.dataDir() / "cache");
  // A PNG of the top 48 % of the 1080 x 1920 frame.
  std::ifstream in(file, std::ios::binary);
  std::string head(24, '\0');
  in.read(head.data(), 24);
  ASSERT_TRUE(in) << file;
  EXPECT_EQ(head.substr(1, 3), "PNG");
  auto be32 = [&head](int at) {
    return (static_cast<unsigned char>(head[at]) << 24) |
           (static_cast<unsigned char>(head[at + 1]) << 16) |
           (static_cast<unsigned char>(head[at + 2]) << 8) |
           static_cast<unsigned char>(head[at + 3]);
  };
  EXPECT_EQ(be32(16), 1080);
  EXPECT_EQ(be32(20), 922);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
  // The dialog is back on screen after the picture was taken.
  EXPECT_EQ(dialogs(s), std::vector<std::string>{"InviteFriends"});
  EXPECT_EQ(game.quit(), 0);
  std::filesystem::remove_all(server_dir);
}

}  // namespace

namespace {

TEST(Invite, AFriendWhoRedeemsTheCodeIsPaidForOnceAfterPlayingFiveLevels) {
  auto server_dir = e2e::makeTempDir("invite-friends-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  auto inviter_dir = e2e::makeTempDir("inviter");
  auto friend_dir = e2e::makeTempDir("invited");
  auto signed_in = [](const json& st) { return st["online"]["logged_in"].get<bool>(); };
  auto prize_checked = [](const json& st) {
    return st.contains("invite_prize") && st["invite_prize"]["checked"].get<bool>();
  };

  std::string code;
  int coins = 0;
  {
    e2e::DriverSession inviter({"--server", server.url(), "--no-render"}, inviter_dir);
    json s = inviter.waitForState(prize_checked);
    ASSERT_TRUE(prize_checked(s)) << s.dump();
    EXPECT_EQ(s["invite_prize"]["friends"], 0);
    code = s["online"]["player_id"].get<std::string>();
    coins = s["coins"].get<int>();
    EXPECT_EQ(inviter.quit(), 0);
  }
  {
    e2e::DriverSession invited({"--server", server.url(), "--no-render"}, friend_dir);
    json s = invited.waitForState(signed_in);
    ASSERT_TRUE(signed_in(s));
    const std::string own = s["online"]["player_id"].get<std::string>();
    // Each code in a freshly opened dialog, typed into its empty box.
    auto redeem = [&invited](const std::string& typed) {
      press(invited, "Canvas/Invite");
      press(invited, "InviteFriendsDialog/Panel/FriendCode");
      invited.send({{"cmd", "type"}, {"text", typed}});
      press(invited, "InviteFriendsDialog/Panel/Redeem");
      json st =
          invited.waitForState([](const json& x) { return !x["invite"]["redeeming"].get<bool>(); });
      invited.send({{"cmd", "back"}});
      invited.send({{"cmd", "wait"}, {"seconds", 0.6}});
      return st["invite"]["redeem_result"].get<std::string>();
    };
    EXPECT_EQ(redeem(own), "own_code");
    EXPECT_EQ(redeem("0000000000000000"), "unknown_code");
    EXPECT_EQ(redeem(code), "redeemed");
    EXPECT_EQ(redeem(code), "already_redeemed") << "one invitation per player";
    EXPECT_EQ(invited.quit(), 0);
  }
  {
    SCOPED_TRACE("a friend who has not played yet pays nothing");
    e2e::DriverSession inviter({"--server", server.url(), "--no-render"}, inviter_dir);
    json s = inviter.waitForState(prize_checked);
    ASSERT_TRUE(prize_checked(s)) << s.dump();
    EXPECT_EQ(s["invite_prize"]["friends"], 0);
    EXPECT_EQ(s["coins"].get<int>(), coins);
    EXPECT_EQ(inviter.quit(), 0);
  }
  {
    SCOPED_TRACE("the friend plays five levels; their next start says so");
    {
      e2e::DriverSession invited({"--server", server.url(), "--no-render"}, friend_dir);
      e2e::Autoplay bot(invited);
      for (int level = 1; level <= 5; ++level) {
        auto err = bot.playLevel(level);
        ASSERT_FALSE(err) << "level " << level << ": " << *err;
      }
      EXPECT_EQ(invited.quit(), 0);
    }
    e2e::DriverSession invited({"--server", server.url(), "--no-render"}, friend_dir);
    json s = invited.waitForState(prize_checked);
    EXPECT_EQ(s["invite_prize"]["levels_reported"], 5) << s["invite_prize"].dump();
    EXPECT_EQ(invited.quit(), 0);
  }
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "the inviter's next start" : "and the one after");
    e2e::DriverSession inviter({"--server", server.url(), "--no-render"}, inviter_dir);
    json s = inviter.waitForState(prize_checked);
    ASSERT_TRUE(prize_checked(s)) << s.dump();
    EXPECT_EQ(s["invite_prize"]["friends"], 1);
    inviter.send({{"cmd", "wait"}, {"seconds", 0.2}});
    s = inviter.send({{"cmd", "state"}});
    const auto open = dialogs(s);
    const bool prize_shown =
        std::find(open.begin(), open.end(), "inviteFriendsPrize") != open.end();
    EXPECT_EQ(prize_shown, run == 0);
    EXPECT_EQ(s["coins"].get<int>(), coins + 50) << "50 coins for the friend, once";
    EXPECT_EQ(inviter.quit(), 0);
  }
  std::filesystem::remove_all(server_dir);
  std::filesystem::remove_all(inviter_dir);
  std::filesystem::remove_all(friend_dir);
}

}  // namespace
