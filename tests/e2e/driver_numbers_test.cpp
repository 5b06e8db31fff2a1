// The driver refuses numbers it cannot use, before they are used: a number
// cast past its type's range is undefined, and an "ok" for it hides the fault.
#include <string>

#include <gtest/gtest.h>

#include "driver_session.hpp"

namespace {

using nlohmann::json;

TEST(DriverNumbers, OutOfRangeNumbersAreRefusedAndNothingRuns) {
  e2e::DriverSession game({"--no-render"});
  const json before = game.send({{"cmd", "state"}});
  ASSERT_TRUE(before.value("ok", false)) << before.dump();
  const char* refused[] = {
      R"({"cmd":"frames","n":1e10})",
      R"({"cmd":"frames","n":-1})",
      R"({"cmd":"frames","n":2.5})",
      R"({"cmd":"frames","n":"3"})",
      R"({"cmd":"frames","n":18446744073709551615})",
      R"({"cmd":"wait","seconds":1e10})",
      R"({"cmd":"wait","seconds":-0.5})",
      R"({"cmd":"hold","node":"Canvas","seconds":1e300})",
      R"({"cmd":"tap","x":1e300,"y":10})",
      R"({"cmd":"drag","points":[[10,10],[1e39,10]]})",
      R"({"cmd":"key","key":"enter","times":1e10})",
      R"({"cmd":"key","key":"enter","times":0})",
      R"({"cmd":"clock","seconds":1e300})",
      R"({"cmd":"exam_open","url":"http://127.0.0.1:1/x.json","number":4294967297})",
      R"({"cmd":"open_level","level":4294967297})",
      R"({"cmd":"show_dialog","type":4294967297})",
  };
  for (const char* line : refused) {
    SCOPED_TRACE(line);
    const json a = game.sendRaw(line);
    EXPECT_FALSE(a.value("ok", true)) << a.dump();
    EXPECT_TRUE(a.contains("error")) << a.dump();
  }
  const json after = game.send({{"cmd", "state"}});
  EXPECT_EQ(after["frame"], before["frame"]) << "no refused command ran a frame";
  EXPECT_EQ(after["scene"], before["scene"]);
  // Numbers in range still work, a whole float included.
  const json a = game.send({{"cmd", "frames"}, {"n", 3.0}});
  ASSERT_TRUE(a.value("ok", false)) << a.dump();
  EXPECT_EQ(a["frame"], before["frame"].get<long>() + 3);
  EXPECT_EQ(game.quit(), 0);
}

}  // namespace
