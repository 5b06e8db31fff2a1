// The exams written for the game: the week served by the dev server's exam
// host and the one shipped for offline play.
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/picture_file.hpp"
#include "exam/question_file.hpp"

namespace {

namespace fs = std::filesystem;
using quillo::exam::parseQuestionFile;
using quillo::exam::QuestionFormat;

// Binary mode keeps picture bytes unchanged. A file that cannot be opened gives an empty string,
// which the callers' checks then report.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Looks at bytes, which is enough for UTF-8: Persian digits are made of bytes above 0x7F and so
// cannot match.
bool hasAsciiDigit(const std::string& s) {
  return s.find_first_of("0123456789") != std::string::npos;
}

// Checks one exam file; `picture` maps an "Image" text to the file it names.
void checkExam(const fs::path& file, const std::function<fs::path(const std::string&)>& picture,
               int min_questions, int max_questions) {
  SCOPED_TRACE(file.string());
  const std::string text = readAll(file);
  // An ASSERT leaves just this function, so a bad file ends its own check while the caller goes on
  // to the next day.
  ASSERT_FALSE(text.empty());
  auto r = parseQuestionFile(text);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.skipped, 0) << "every question is playable";
  const int n = static_cast<int>(r.questions.size());
  EXPECT_GE(n, min_questions);
  EXPECT_LE(n, max_questions);
  int with_pictures = 0;
  std::set<std::string> seen;
  for (const QuestionFormat& q : r.questions) {
    SCOPED_TRACE(q.Question);
    EXPECT_FALSE(q.Question.empty());
    EXPECT_TRUE(seen.insert(q.Question).second) << "asked twice";
    EXPECT_FALSE(q.Explanation.empty()) << "every answer is explained";
    EXPECT_FALSE(hasAsciiDigit(q.Question + q.Explanation)) << "digits are Persian";
    // A true-or-false question must carry no choices; the others need two to four different ones
    // with exactly one marked correct.
    if (!q.isToF) {
      ASSERT_GE(q.Answers.size(), 2u);
      EXPECT_LE(q.Answers.size(), 4u) << "no more choices than answer bars";
      int right = 0;
      std::set<std::string> texts;
      for (const auto& a : q.Answers) {
        EXPECT_FALSE(a.Text.empty());
        EXPECT_FALSE(hasAsciiDigit(a.Text)) << a.Text;
        EXPECT_TRUE(texts.insert(a.Text).second) << "choice twice: " << a.Text;
        right += a.Correct ? 1 : 0;
      }
      EXPECT_EQ(right, 1) << "one right answer among the choices";
    } else {
      EXPECT_TRUE(q.Answers.empty());
    }
    if (q.HasImage()) {
      ++with_pictures;
      // The callback does more than map the name: it also runs the caller's own checks on the
      // text, so it is called before the file is looked at.
      const fs::path p = picture(q.Image);
      ASSERT_TRUE(fs::is_regular_file(p)) << q.Image << " -> " << p;
      auto size = engine::decodePictureSize(readAll(p));
      ASSERT_TRUE(size.has_value()) << p << " does not decode";
      EXPECT_FALSE(size->width_px == 8 && size->height_px == 8) << "the error picture's size";
      EXPECT_LE(fs::file_size(p), std::uintmax_t{4} << 20) << "under the download cap";
    }
  }
  if (min_questions >= 10) {
    // Multiplying avoids the rounding of an integer division: ten questions need four pictures,
    // because 3 * 3 is still below 10.
    EXPECT_GE(with_pictures * 3, n) << "a third of the questions have pictures";
  }
}

TEST(ExamContent, AWeekOfDailyExamsWithTheirPictures) {
  const fs::path exam_dir = fs::path(QUILLO_SOURCE_DIR) / "server" / "exam";
  const std::string prefix = "{server}/exam/img/";
  int days = 0;
  // Counts up from day 1 and stops at the first number without a file, so a gap hides the days
  // after it: days 1 to 6 and 8 count as six and fail the check for seven.
  for (int day = 1; fs::exists(exam_dir / ("day" + std::to_string(day) + ".json")); ++day) {
    checkExam(
        exam_dir / ("day" + std::to_string(day) + ".json"),
        [&](const std::string& image) {
          // Pictures are served by the exam host itself.
          EXPECT_EQ(image.rfind(prefix, 0), 0u) << image;
          const std::string name = image.substr(prefix.size());
          // Swaps the four-character extension, so "map.png" needs a drawing "map.svg" in the svg
          // directory.
          EXPECT_TRUE(fs::exists(exam_dir / "svg" / (name.substr(0, name.size() - 4) + ".svg")))
              << "drawn as SVG: " << name;
          return exam_dir / "img" / name;
        },
        10, 15);
    ++days;
  }
  EXPECT_GE(days, 7);
}

// A player who always presses «درست» must not pass: over the week the
// true/false answers are balanced, and no day has them all one way.
TEST(ExamContent, TrueOrFalseAnswersAreBalancedOverTheWeekAndWithinEachDay) {
  const fs::path exam_dir = fs::path(QUILLO_SOURCE_DIR) / "server" / "exam";
  int week_true = 0;
  int week_all = 0;
  for (int day = 1; fs::exists(exam_dir / ("day" + std::to_string(day) + ".json")); ++day) {
    SCOPED_TRACE(day);
    auto r = parseQuestionFile(readAll(exam_dir / ("day" + std::to_string(day) + ".json")));
    ASSERT_TRUE(r.ok()) << r.error;
    int yes = 0;
    int all = 0;
    for (const QuestionFormat& q : r.questions) {
      if (q.isToF) {
        ++all;
        yes += q.ToFAnswer ? 1 : 0;
      }
    }
    if (all >= 2) {
      EXPECT_GT(yes, 0) << "every true/false item of the day is false";
      EXPECT_LT(yes, all) << "every true/false item of the day is true";
    }
    week_true += yes;
    week_all += all;
  }
  ASSERT_GT(week_all, 0);
  EXPECT_GE(week_true * 10, week_all * 4) << week_true << " of " << week_all << " true";
  EXPECT_LE(week_true * 10, week_all * 6) << week_true << " of " << week_all << " true";
}

TEST(ExamContent, TheShippedExamNamesShippedPictures) {
  const fs::path assets = QUILLO_TEST_ASSETS;
  checkExam(
      assets / "exam" / "offline.json",
      [&](const std::string& image) {
        // Shipped pictures are named by a bare file name, with no server prefix to strip, and that
        // name is joined straight onto the Images directory.
        EXPECT_TRUE(quillo::exam::isSafeResourceName(image)) << image;
        return assets / "exam" / "Images" / image;
      },
      10, 15);
}

}  // namespace
