/*
 * Checks how the text of an exam becomes questions and how a download is judged before its
 * questions are used. The parser drops single questions it cannot use and fails when none is left,
 * and Judge() adds the conditions on the status and the size. ExamDownload hands its result to a
 * callback from the transport's poll(), with one download running at a time. The tests therefore
 * poll by hand and count the callbacks.
 */
#include "exam/question_file.hpp"

#include <gtest/gtest.h>

#include "exam/exam_download.hpp"
#include "support/fake_http_transport.hpp"

namespace {

using quillo::exam::ExamDownload;
using quillo::exam::parseQuestionFile;
using testsupport::FakeHttpTransport;

// The second question has no isToF and its second answer no Correct; both read as false, and a
// missing Explanation reads as empty text.
TEST(QuestionFile, ReadsBothKindsWithAbsentFieldsAsEmpty) {
  auto r = parseQuestionFile(R"({"Questions":[
    {"Question":"پایتخت ایران تهران است.","isToF":true,"ToFAnswer":true},
    {"Question":"کدام؟","Image":"x","Answers":[{"Text":"یک","Correct":true},{"Text":"دو"}]}
  ]})");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.questions.size(), 2u);
  EXPECT_TRUE(r.questions[0].isToF);
  EXPECT_TRUE(r.questions[0].ToFAnswer);
  EXPECT_EQ(r.questions[0].Explanation, "");
  EXPECT_FALSE(r.questions[1].HasImage()) << "one character is no picture";
  ASSERT_EQ(r.questions[1].Answers.size(), 2u);
  EXPECT_FALSE(r.questions[1].Answers[1].Correct);
}

// A file is usable as soon as one question is kept. The skipped ones are counted even when the
// file fails: two broken questions give no question, an error and a count of 2. Text that is not
// an exam at all fails with a count of 0, and so does "questions" with a small q, since the key
// must match exactly.
TEST(QuestionFile, UnplayableFilesAreErrorsAndBadQuestionsAreLeftOut) {
  struct Case {
    const char* what;
    const char* text;
    bool ok;
    std::size_t kept;
    int skipped;
  } cases[] = {
      {"not JSON", "<html>404</html>", false, 0, 0},
      {"empty body", "", false, 0, 0},
      {"an array", "[1,2]", false, 0, 0},
      {"no Questions", R"({"questions":[]})", false, 0, 0},
      {"Questions not an array", R"({"Questions":{}})", false, 0, 0},
      {"zero questions", R"({"Questions":[]})", false, 0, 0},
      {"only broken questions", R"({"Questions":[{"Question":""},{"isToF":true}]})", false, 0, 2},
      {"no choice and not ToF", R"({"Questions":[{"Question":"؟"},{"Question":"آ","isToF":true}]})",
       true, 1, 1},
      {"wrong types",
       R"({"Questions":[{"Question":5,"isToF":true},{"Question":"آ","isToF":"yes"},
          {"Question":"آ","Answers":[{"Text":1}]},{"Question":"ب","isToF":true}]})",
       true, 1, 3},
  };
  // In the last case the text is a number, then isToF is a string, then an answer's text is a
  // number. Each wrong type drops its own question, so three are skipped and the fourth is kept.
  for (const Case& c : cases) {
    auto r = parseQuestionFile(c.text);
    EXPECT_EQ(r.ok(), c.ok) << c.what << ": " << r.error;
    EXPECT_EQ(r.questions.size(), c.kept) << c.what;
    EXPECT_EQ(r.skipped, c.skipped) << c.what;
  }
}

// A name has to be a plain file name. Either kind of slash, "..", an empty name or a line break
// rules it out, while a space is allowed.
TEST(QuestionFile, PictureNamesCannotLeaveThePictureFolder) {
  struct Case {
    const char* name;
    bool safe;
  } cases[] = {
      {"pomegranate.png", true}, {"a b.png", true},     {"../secret", false},   {"..", false},
      {"img/x.png", false},      {"img\\x.png", false}, {"/etc/passwd", false}, {"", false},
      {"x\n.png", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(quillo::exam::isSafeResourceName(c.name), c.safe) << c.name;
  }
}

// The status and the body must both pass: a valid exam under 404 is refused, and so is garbage
// under 200. Any 2xx will do, as the case with 203 shows.
TEST(ExamDownload, OnlyA2xxAnswerWithAPlayableFileIsASuccess) {
  const std::string good = R"({"Questions":[{"Question":"آ","isToF":true}]})";
  struct Case {
    const char* what;
    platform::HttpResponse response;
    bool ok;
  } cases[] = {
      {"200 with an exam", FakeHttpTransport::ok(good), true},
      {"204-style 2xx with an exam", FakeHttpTransport::ok(good, 203), true},
      {"404 page", FakeHttpTransport::ok("<html>Not Found</html>", 404), false},
      {"404 with a valid exam body", FakeHttpTransport::ok(good, 404), false},
      {"500", FakeHttpTransport::ok("", 500), false},
      {"garbage", FakeHttpTransport::ok("\x89PNG garbage"), false},
      {"empty", FakeHttpTransport::ok(""), false},
      {"over the cap", FakeHttpTransport::failure("response too large"), false},
      {"timeout", FakeHttpTransport::failure("Timeout was reached", true), false},
      {"refused", FakeHttpTransport::failure("Couldn't connect to server"), false},
  };
  for (const Case& c : cases) {
    auto r = ExamDownload::Judge(c.response);
    EXPECT_EQ(r.ok(), c.ok) << c.what << ": " << r.error;
    if (!c.ok) {
      // A refusal always has to carry a reason, since an empty error is how success reads.
      EXPECT_FALSE(r.error.empty()) << c.what;
    }
  }
  // A body past the cap that the transport let through is refused all the same.
  std::string big = good;
  // Spaces after the closing brace are still valid JSON, so the size alone can be the reason for
  // the refusal.
  big.append(ExamDownload::kMaxFileBytes, ' ');
  EXPECT_FALSE(ExamDownload::Judge(FakeHttpTransport::ok(big)).ok());
}

TEST(ExamDownload, CapsTheFileAndDropsAnEarlierAnswerWhenStartedAgain) {
  FakeHttpTransport http;
  ExamDownload download(http);
  int answers = 0;
  // Starts as a text that no result gives, so an empty value later proves that the callback ran
  // and reported success.
  std::string last_error = "unset";
  auto done = [&](const ExamDownload::Result& r) {
    ++answers;
    last_error = r.error;
  };
  download.Start("http://x/exam1.json", 15, done);
  download.Start("http://x/exam1.json", 15, done);
  // Cancelling does not take a request off the list of sent ones, so both are counted here and
  // just one is still open below.
  ASSERT_EQ(http.sent.size(), 2u);
  EXPECT_EQ(http.sent[0].max_response_bytes, ExamDownload::kMaxFileBytes);
  EXPECT_DOUBLE_EQ(http.sent[0].total_timeout_sec, 15.0);
  EXPECT_EQ(http.unanswered(), 1u) << "the first request was cancelled";
  http.answer("exam1", FakeHttpTransport::ok(R"({"Questions":[{"Question":"آ","isToF":true}]})"));
  http.poll();
  // Two starts with the same callback lead to one call, the one for the second request.
  EXPECT_EQ(answers, 1);
  EXPECT_EQ(last_error, "");
  EXPECT_FALSE(download.Running());

  // A cancel (the player left) drops the late answer.
  download.Start("http://x/exam2.json", 15, done);
  download.Cancel();
  http.answer("exam2", FakeHttpTransport::ok("{}"));
  http.poll();
  EXPECT_EQ(answers, 1);

  // No address: a failure, answered later like a download.
  download.Start("", 15, done);
  // The callback must not run inside Start(), or the caller would get its answer before Start()
  // has returned. It comes with the next poll(), as for a real download.
  EXPECT_EQ(answers, 1);
  http.poll();
  EXPECT_EQ(answers, 2);
  EXPECT_FALSE(last_error.empty());
}

}  // namespace
