#include "online/app_version.hpp"

#include <gtest/gtest.h>

namespace quillo::online {
namespace {

TEST(AppVersion, ComparedAsNumbersPartByPart) {
  struct Case {
    const char* remote;
    const char* local;
    bool newer;
  } cases[] = {
      {"0.1.0", "0.1.0", false},      // equal
      {"0.2.0", "0.1.0", true},       // newer
      {"0.0.9", "0.1.0", false},      // older
      {"1.0.10", "1.0.9", true},      // numbers, not text
      {"1.0.9", "1.0.10", false},     //
      {"1.0.0.1", "1.0", true},       // longer and newer
      {"1.0.0", "1.0", false},        // longer, the same
      {"1.1", "1.0.5", true},         // shorter and newer
      {" 0.2.0\r\n", "0.1.0", true},  // the file's white space
      {"", "0.1.0", false},           // empty
      {"abc", "0.1.0", false},        // garbled
      {"<html>404 1.2</html>", "0.1.0", false},
      {"1..2", "0.1.0", false},
      {"2.0-beta", "0.1.0", false},
      {"v2.0", "0.1.0", false},
      {"2.", "0.1.0", false},
      {"99999999999.0", "0.1.0", false},  // no version has such a part
      {"0.2.0", "garbled", false},        // a garbled build offers nothing either
      {"2", "0.1.0", false},              // no dot: not a version
      {" 7\n", "0.1.0", false},           //
      {"2.0", "1", false},                //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.remote) + " vs " + c.local);
    EXPECT_EQ(isNewerVersion(c.remote, c.local), c.newer);
  }
  EXPECT_EQ(parseVersion("1.0.10"), (VersionNumbers{1, 0, 10}));
}

}  // namespace
}  // namespace quillo::online
