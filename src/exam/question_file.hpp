#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::exam {

// One choice of a multiple-choice question; several may be right.
struct AnswerFormat {
  std::string Text;
  bool Correct = false;
};

// One question as the exam file gives it. "Image" is a web address for
// downloaded exams and a picture name for the shipped one; one character or
// none means no picture.
struct QuestionFormat {
  std::string Question;
  std::string Explanation;
  std::string Image;
  bool isToF = false;
  bool ToFAnswer = false;
  std::vector<AnswerFormat> Answers;

  bool HasImage() const { return Image.size() > 1; }
};

// What reading an exam file gave: the playable questions, how many were left
// out and why, or an error when the file as a whole cannot be played.
struct QuestionFileResult {
  std::vector<QuestionFormat> questions;
  int skipped = 0;
  std::string error;  // empty: ok (at least one question)

  bool ok() const { return error.empty(); }
};

// Reads an exam file {"Questions": [...]}. Absent texts read as empty, absent
// flags as false; a question without text, or with neither "isToF" nor a
// choice, or with fields of the wrong type is left out with a log line. A
// file that is not JSON, has no "Questions" array or no playable question is
// an error, so a broken download never starts an exam.
QuestionFileResult parseQuestionFile(std::string_view text);

// True when a picture name from an exam file stays inside the picture folder:
// no "/", "\\" or "..", no control characters, not empty.
bool isSafeResourceName(std::string_view name);

}  // namespace quillo::exam
