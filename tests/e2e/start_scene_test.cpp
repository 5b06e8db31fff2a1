/*
 * Drives the game's start scene with JSON commands and checks the answers, the scene index and a
 * written screenshot. Each test opens its own DriverSession and judges the game by the state that
 * comes back.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "driver_session.hpp"

namespace {

// Looks for the letters PNG in bytes 1 to 3 of the eight-byte signature, as byte 0 is not a
// letter. A missing or shorter file yields fewer than eight bytes and gives false.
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
  // The five lines go to one session, so each case also shows that the line before it left the
  // driver answering.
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

// The result points into state, which must outlive it unchanged; it is null when no label matches.
const nlohmann::json* buttonLabelled(const nlohmann::json& state, const std::string& label) {
  for (const auto& b : state["buttons"]) {
    if (b["label"] == label) {
      return &b;
    }
  }
  return nullptr;
}

TEST(StartScene, TapTheButtonReadStateTakeScreenshot) {
  e2e::DriverSession game;
  auto state = game.send({{"cmd", "state"}});
  const nlohmann::json* play = buttonLabelled(state, "شروع بازی");
  ASSERT_NE(play, nullptr) << state["buttons"].dump();

  auto shot = game.dataDir() / "start.png";
  auto answer = game.send({{"cmd", "screenshot"}, {"file", shot.string()}});
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  EXPECT_TRUE(isPng(shot));
  EXPECT_GT(std::filesystem::file_size(shot), 10'000u) << "a real 1080x1920 frame";

  // The rect holds x, y, width and height, so [100, 200, 300, 80] is tapped at its centre, 250 and
  // 240.
  auto rect = (*play)["rect"];
  float cx = rect[0].get<float>() + rect[2].get<float>() / 2;
  float cy = rect[1].get<float>() + rect[3].get<float>() / 2;
  ASSERT_TRUE(game.send({{"cmd", "tap"}, {"x", cx}, {"y", cy}})["ok"].get<bool>());
  game.send({{"cmd", "wait"}, {"seconds", 1.0}});
  EXPECT_EQ(game.send({{"cmd", "state"}})["scene"]["index"], 1) << "the play button opens the map";
}

TEST(StartScene, SameSeedSameRun) {
  // The session ends with the lambda, so the second call starts a new one with the same seed.
  auto run = [] {
    e2e::DriverSession game({"--seed", "7"});
    game.send({{"cmd", "press"}, {"node", "Canvas/Play"}});
    game.send({{"cmd", "wait"}, {"seconds", 1.0}});
    auto s = game.send({{"cmd", "state"}});
    return s["scene"].dump() + s["frame"].dump() + s["buttons"].dump() + s["coins"].dump();
  };
  EXPECT_EQ(run(), run());
}
