/*
 * Checks that two copies of the game cannot use one data folder at once. A driver session holds
 * the folder while a second copy is run through the shell to its end; that copy must exit with its
 * own status and leave the save file alone. After the first quits, the same command must succeed.
 */
#include <array>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "driver_session.hpp"

namespace {

// The status stays -1 when the copy could not be started or did not exit normally, so it cannot
// pass for a real exit code.
struct CopyRun {
  int status = -1;
  std::string output;
};

// Runs a second copy of the game to its end, stdout and log together.
CopyRun runSecondCopy(const std::filesystem::path& data_dir, const std::string& extra) {
  // Input from /dev/null ends at once, so the copy cannot sit waiting for commands, and 2>&1 puts
  // its log into the pipe read below.
  const std::string command = std::string(QUILLO_BINARY) + " --headless --no-render --data-dir '" +
                              data_dir.string() + "' " + extra + " 2>&1 < /dev/null";
  CopyRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return run;
  }
  std::array<char, 4096> buffer{};
  // Reads until the copy closes its output. Lines longer than 4095 characters arrive in pieces,
  // which the append joins again.
  while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
    run.output += buffer.data();
  }
  const int status = ::pclose(pipe);
  // pclose gives a wait status, not the exit code: exit(3) has to be unpacked to 3, and death by a
  // signal becomes -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

TEST(SecondCopy, ExitsWithoutWritingWhileTheFirstPlays) {
  e2e::DriverSession first;
  const auto state = first.send({{"cmd", "state"}});
  ASSERT_TRUE(state.is_object());
  const auto coins = state["coins"];
  ASSERT_TRUE(coins.is_number());
  const auto save = first.dataDir() / "jsadhjfsdf.dat";
  ASSERT_TRUE(std::filesystem::exists(save));
  // Taken before the second copy starts, so any write to the save by either copy in between would
  // show as a newer time.
  const auto save_time = std::filesystem::last_write_time(save);

  const CopyRun second = runSecondCopy(first.dataDir(), "");
  EXPECT_EQ(second.status, 3) << second.output;
  EXPECT_NE(second.output.find("in use by another copy of the game"), std::string::npos)
      << second.output;
  EXPECT_NE(second.output.find("exits without opening or writing"), std::string::npos);
  EXPECT_EQ(std::filesystem::last_write_time(save), save_time);

  // The first copy goes on as if nothing happened.
  const auto after = first.send({{"cmd", "state"}});
  ASSERT_TRUE(after.is_object());
  EXPECT_EQ(after["coins"], coins);
  EXPECT_EQ(first.quit(), 0);

  // Once the first has quit, the folder is free again.
  const CopyRun later = runSecondCopy(first.dataDir(), "");
  EXPECT_EQ(later.status, 0) << later.output;
}
