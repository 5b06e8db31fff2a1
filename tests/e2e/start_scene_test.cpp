#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "driver_session.hpp"

namespace {

bool isPng(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  return in.gcount() == 8 && std::string(sig + 1, 3) == "PNG";
}

}  // namespace

TEST(StartScene, DriverAnswersEveryCommandAndGoesOnAfterBadLines) {
  e2e::DriverSession game;
  auto state = game.send({{"cmd", "state"}});
  ASSERT_TRUE(state.is_object());
  EXPECT_TRUE(state["ok"].get<bool>());
  EXPECT_EQ(state["scene"]["index"], 0);

  struct Bad {
    const char* line;
    const char* why;
  };
  for (const auto& bad :
       {Bad{"not json", "malformed"}, Bad{"[1,2]", "not an object"},
        Bad{"{\"cmd\":\"fly\"}", "unknown command"}, Bad{"{\"cmd\":\"tap\"}", "missing fields"},
        Bad{"{\"cmd\":\"press\",\"node\":\"No/Such\"}", "no such node"}}) {
    auto answer = game.sendRaw(bad.line);
    ASSERT_TRUE(answer.is_object()) << bad.why;
    EXPECT_FALSE(answer["ok"].get<bool>()) << bad.why;
    EXPECT_TRUE(answer.contains("error")) << bad.why;
  }
  EXPECT_TRUE(game.send({{"cmd", "frames"}, {"n", 3}})["ok"].get<bool>())
      << "the driver goes on after bad lines";
  EXPECT_EQ(game.quit(), 0);
}

TEST(StartScene, TapTheButtonReadStateTakeScreenshot) {
  e2e::DriverSession game;
  auto state = game.send({{"cmd", "state"}});
  ASSERT_FALSE(state["buttons"].empty()) << state.dump();
  const auto& button = state["buttons"][0];
  EXPECT_FALSE(button["label"].get<std::string>().empty());

  auto before = game.send({{"cmd", "state"}})["start"]["taps"].get<int>();
  ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", button["path"]}})["ok"].get<bool>());
  auto after = game.send({{"cmd", "state"}});
  EXPECT_EQ(after["start"]["taps"].get<int>(), before + 1);

  auto rect = button["rect"];
  float cx = rect[0].get<float>() + rect[2].get<float>() / 2;
  float cy = rect[1].get<float>() + rect[3].get<float>() / 2;
  ASSERT_TRUE(game.send({{"cmd", "tap"}, {"x", cx}, {"y", cy}})["ok"].get<bool>());
  EXPECT_EQ(game.send({{"cmd", "state"}})["start"]["taps"].get<int>(), before + 2);

  auto shot = game.dataDir() / "start.png";
  auto answer = game.send({{"cmd", "screenshot"}, {"file", shot.string()}});
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  EXPECT_TRUE(isPng(shot));
  EXPECT_GT(std::filesystem::file_size(shot), 10'000u) << "a real 1080x1920 frame";
}

TEST(StartScene, SameSeedSameRun) {
  auto run = [] {
    e2e::DriverSession game({"--seed", "7"});
    game.send({{"cmd", "wait"}, {"seconds", 1.0}});
    auto s = game.send({{"cmd", "state"}});
    return s["start"].dump() + s["frame"].dump();
  };
  EXPECT_EQ(run(), run());
}
