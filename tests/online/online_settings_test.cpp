/*
 * Loads online settings from JSON files and checks which source wins: the command line over the
 * file, and the file over the built-in defaults. The loading tests write one temporary file, read
 * it back and compare fields. The last test goes through the process-wide settings instead, and
 * has to clear them itself.
 */
#include "online/online_settings.hpp"

#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/log_capture.hpp"

namespace {

using quillo::online::OnlineSettings;

class OnlineSettingsTest : public ::testing::Test {
 protected:
  // One file per test process: ctest runs the cases side by side.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("quillo-online-settings-" + std::to_string(::getpid()) + ".json");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // file is loaded.
  void write(const std::string& text) { std::ofstream(file) << text; }
  ~OnlineSettingsTest() override { std::filesystem::remove(file); }
};

TEST_F(OnlineSettingsTest, FileValuesOverrideDefaults) {
  write(
      R"({"title_id":"AB12","server":"http://127.0.0.1:9/","total_timeout_sec":3,"probe_marker":"ok!",
          "store_page_url":"https://m.test/app/","package_id":"ir.test"})");
  OnlineSettings s = quillo::online::loadOnlineSettings(file);
  EXPECT_EQ(s.title_id, "AB12");
  EXPECT_EQ(s.apiBaseUrl(), "http://127.0.0.1:9");
  EXPECT_EQ(s.probe_url, "http://127.0.0.1:9/net/status");
  EXPECT_EQ(s.time_url, "http://127.0.0.1:9/time");
  EXPECT_EQ(s.version_url, "http://127.0.0.1:9/version.txt");
  EXPECT_DOUBLE_EQ(s.total_timeout_sec, 3.0);
  // Not in the file, so the default of 5 seconds stays next to the overridden total.
  EXPECT_DOUBLE_EQ(s.connect_timeout_sec, 5.0);
  EXPECT_EQ(s.probe_marker, "ok!");
  EXPECT_EQ(s.store_page_url, "https://m.test/app/");
  EXPECT_EQ(s.package_id, "ir.test");
  EXPECT_TRUE(s.developer_page_url.empty()) << "absent: the build's default";
}

TEST_F(OnlineSettingsTest, BadFilesFallBackToDefaults) {
  testsupport::LogCapture log;
  struct Case {
    const char* text;
    const char* log_part;
  } cases[] = {{"{not json", "not a JSON object"},
               {R"({"title_id":12})", "must be a text"},
               {R"({"total_timeout_sec":-1})", "must be seconds"}};
  // One log collects the messages of all three cases, which works because each case looks for a
  // different text.
  for (const auto& c : cases) {
    write(c.text);
    OnlineSettings s = quillo::online::loadOnlineSettings(file);
    EXPECT_EQ(s.title_id, "") << c.text;
    EXPECT_DOUBLE_EQ(s.total_timeout_sec, 15.0) << c.text;
    EXPECT_TRUE(log.contains(c.log_part)) << c.text;
  }
  // An absent file gives no server and no title id, and so an empty base address.
  std::filesystem::remove(file);
  EXPECT_EQ(quillo::online::loadOnlineSettings(file).apiBaseUrl(), "");
}

TEST_F(OnlineSettingsTest, CommandLineServerWinsOverTheFile) {
  write(R"({"title_id":"AB12","base_url":"http://file-server"})");
  // The command line replaces the address alone; the title id still comes from the file.
  quillo::online::configureFromCommandLine(file.parent_path(), file, std::string("http://cli:1"));
  EXPECT_EQ(quillo::online::settings().apiBaseUrl(), "http://cli:1");
  EXPECT_EQ(quillo::online::settings().title_id, "AB12");
  // Configuring again without a command-line server brings the file's address back, so the earlier
  // override does not linger.
  quillo::online::configureFromCommandLine(file.parent_path(), file, std::nullopt);
  EXPECT_EQ(quillo::online::settings().apiBaseUrl(), "http://file-server");
  // Without a base address the hosted service is addressed by title id.
  OnlineSettings hosted;
  hosted.title_id = "AB12";
  EXPECT_EQ(hosted.apiBaseUrl(), "https://AB12.playfabapi.com");
  // The fixture removes only the file, so the process-wide settings are reset here for later
  // tests.
  quillo::online::configure({});
}

}  // namespace
