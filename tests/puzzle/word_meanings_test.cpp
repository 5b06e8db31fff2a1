/*
 * Checks the lookup of a word's meaning in levels/meanings.json, with real files in temporary
 * asset folders. Each case builds its folder, asks for words and removes the folder at the end;
 * the cases with a missing or faulty file also check what was logged.
 */
#include "levels/word_meanings.hpp"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/log_capture.hpp"

namespace quillo {
namespace {

namespace fs = std::filesystem;

// An asset folder whose levels/meanings.json holds the given text (none when null).
fs::path assetsWith(const std::string& tag, const char* meanings) {
  // The process id keeps parallel runs apart, and the tag keeps the folders apart within one run.
  const fs::path dir =
      fs::temp_directory_path() / ("quillo-meanings-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "levels");
  if (meanings != nullptr) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the folder is returned.
    std::ofstream(dir / "levels/meanings.json", std::ios::binary) << meanings;
  }
  return dir;
}

TEST(WordMeanings, ReadsEachWordsMeaningAndNothingForOtherWords) {
  const auto dir = assetsWith(
      "good", R"({"نان": "خوراکی که از آرد پخته می‌شود", "آب": ""})");
  EXPECT_EQ(Utils::WordMeaningFrom(dir, "نان"),
            "خوراکی که از آرد پخته می‌شود");
  EXPECT_EQ(Utils::WordMeaningFrom(dir, "سیب"), std::nullopt);
  EXPECT_EQ(Utils::WordMeaningFrom(dir, "آب"), std::nullopt) << "an empty meaning shows no panel";
  fs::remove_all(dir);
}

TEST(WordMeanings, AMissingOrBrokenFileIsLoggedAndGivesNoMeanings) {
  struct Case {
    const char* what;
    const char* text;  // null: no file
    const char* log;
  } cases[] = {
      {"missing", nullptr, "no word meanings at"},
      {"truncated", R"({"نان": "خوراک)", "are not a JSON object"},
      {"an array", R"(["نان"])", "are not a JSON object"},
      {"a number for a meaning", R"({"نان": 5, "آب": "مایع"})", "1 word meanings at"},
  };
  // A meaning that is not a string drops only its own entry: in the last case the number is
  // skipped and the other word still counts, hence the 1 in the log.
  for (const auto& c : cases) {
    const auto dir = assetsWith(std::string("bad-") + std::to_string(&c - cases), c.text);
    testsupport::LogCapture log;
    EXPECT_EQ(Utils::WordMeaningFrom(dir, "نان"), std::nullopt) << c.what;
    EXPECT_TRUE(log.contains(c.log)) << c.what;
    // Read once: asking again logs nothing new.
    testsupport::LogCapture again;
    Utils::WordMeaningFrom(dir, "نان");
    EXPECT_FALSE(again.contains("meanings")) << c.what;
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace quillo
