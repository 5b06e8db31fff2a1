#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "driver_session.hpp"
#include "game_state.hpp"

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

namespace {

struct SunDisc {
  float x = 0.f, y = 0.f, r = 0.f;
};

// The sun of the start picture: its one large disc.
SunDisc startSun() {
  std::ifstream in(std::filesystem::path(QUILLO_ASSET_DIR) / "art" / "bg_intro.svg");
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::regex disc(R"re(<circle cx="([0-9.]+)" cy="([0-9.]+)" r="([0-9.]+)" fill="url)re");
  for (std::sregex_iterator it(svg.begin(), svg.end(), disc), end; it != end; ++it) {
    const float r = std::stof((*it)[3]);
    if (r >= 60.f) {
      return {std::stof((*it)[1]), std::stof((*it)[2]), r};
    }
  }
  return {};
}

}  // namespace

// The subtitle under the name stays clear of the sun, at the normal and the
// largest text size, and its text fits its box.
TEST(StartScene, TheSubtitleStaysClearOfTheSun) {
  const SunDisc sun = startSun();
  ASSERT_GT(sun.r, 0.f) << "the start picture has its sun";
  const auto dir = e2e::makeTempDir("subtitle");
  for (const int steps : {0, 2}) {
    SCOPED_TRACE(steps == 0 ? "normal" : "largest");
    e2e::DriverSession game({}, dir);
    if (steps > 0) {
      e2e::press(game, "Canvas/Settings");
      for (int i = 0; i < steps; ++i) {
        e2e::press(game, "SettingsDialog/Panel/TextSizeRow/Switch");
      }
      game.send({{"cmd", "back"}});
    }
    game.send({{"cmd", "wait"}, {"seconds", 0.5}});
    const nlohmann::json tree = game.send({{"cmd", "tree"}});
    for (const char* name : {"Canvas/Subtitle", "Canvas/SubtitleShadow"}) {
      const nlohmann::json n = e2e::treeNode(tree, name);
      ASSERT_TRUE(n.is_object()) << name;
      EXPECT_TRUE(n.value("fits", false)) << name;
      const auto& r = n["rect"];
      const float x0 = r[0].get<float>(), y0 = r[1].get<float>();
      const float x1 = x0 + r[2].get<float>(), y1 = y0 + r[3].get<float>();
      // The box's nearest point to the sun's centre lies outside the disc.
      const float nx = std::clamp(sun.x, x0, x1), ny = std::clamp(sun.y, y0, y1);
      EXPECT_GT(std::hypot(nx - sun.x, ny - sun.y), sun.r + 8.f) << name << " " << r.dump();
    }
    e2e::keepScreenshot(game, steps == 0 ? "start_normal" : "start_largest");
    EXPECT_EQ(game.quit(), 0);
  }
  std::filesystem::remove_all(dir);
}
