/*
 * Keeps the state of one quiz run: the question being asked, the choices on show, and the score,
 * lives and seconds left. Prepare comes first and loads the first question; a question then takes
 * one result, from an answer, a timeout or a skip, and Continue loads the next one or ends the
 * run. answered_ blocks a second result until Load clears it.
 */
#include "exam/exam_run.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

namespace quillo::exam {

void ExamRun::Prepare(std::vector<QuestionFormat> questions, const RunRules& rules, Pick pick) {
  rules_ = rules;
  questions_ = std::move(questions);
  pick_ = std::move(pick);
  // The shuffle covers the whole list, so a limited run asks a random pick from all of it.
  if (rules_.shuffleQuestions) {
    shuffleItems(questions_, pick_);
  }
  const int n = static_cast<int>(questions_.size());
  // limit_ is the last index to ask, not a count: a limit of 5 with 12 questions gives 4, while 0
  // or a limit of 12 and more gives 11. An empty list gives -1, so QuestionsToAsk is 0.
  limit_ = (rules_.limitQuestions && rules_.questionLimit > 0 && rules_.questionLimit < n)
               ? rules_.questionLimit - 1
               : n - 1;
  current_ = 0;
  score_ = right_ = wrong_ = skipped_ = 0;
  lives_ = rules_.enableLives ? rules_.lives : 0;
  over_ = n == 0;
  if (!over_) {
    Load();
  }
}

void ExamRun::Load() {
  answered_ = false;
  time_left_ = rules_.enableTimer ? rules_.timerSec : 0;
  choices_.clear();
  const QuestionFormat& q = Current();
  if (q.isToF) {
    return;
  }
  choices_ = q.Answers;
  if (rules_.shuffleAnswers) {
    shuffleItems(choices_, pick_);
  }
  const auto bars = static_cast<std::size_t>(std::max(1, rules_.maxChoices));
  if (choices_.size() > bars) {
    // Keep a right choice on show when the cut would drop every one.
    const bool right_kept =
        std::any_of(choices_.begin(), choices_.begin() + static_cast<std::ptrdiff_t>(bars),
                    [](const AnswerFormat& a) { return a.Correct; });
    // With 4 bars and the one right choice at index 5, it trades places with index 3 before the
    // resize drops the tail.
    if (!right_kept) {
      auto right = std::find_if(choices_.begin(), choices_.end(),
                                [](const AnswerFormat& a) { return a.Correct; });
      if (right != choices_.end()) {
        std::swap(choices_[bars - 1], *right);
      }
    }
    spdlog::warn("exam: question {} has {} choices; {} are shown", current_ + 1, choices_.size(),
                 bars);
    choices_.resize(bars);
  }
}

int ExamRun::PointsPerRight() const {
  return rules_.enableTimer ? rules_.stepPoints : rules_.pointsPerQuestion;
}

float ExamRun::TotalScore() const {
  return static_cast<float>(PointsPerRight()) *
         static_cast<float>(std::max(0, QuestionsToAsk() - skipped_));
}

std::array<float, 3> ExamRun::Stars(float c, float t) {
  if (!(t > 0.f)) {
    return {0.f, 0.f, 0.f};
  }
  auto clamp01 = [](float v) { return std::clamp(v, 0.f, 1.f); };
  // Each star fills over its own part of the full marks; the last part is
  // what is left of them, so full marks fill it exactly.
  const double total = t, count = c;
  // For a count of 50 out of 100 the bounds are 33 and 66, so the fills are 1, 17/33 (about 0.52)
  // and 0.
  const double one = 0.33 * total, two = 0.66 * total;
  return {clamp01(static_cast<float>(count / one)),
          clamp01(static_cast<float>((count - one) / (two - one))),
          clamp01(static_cast<float>((count - two) / (total - two)))};
}

int ExamRun::Prize() const {
  return right_ > 0 ? static_cast<int>(std::ceil(static_cast<float>(score_))) : 0;
}

// Callers have already checked that the question is open. Losing the last life does not set over_
// here; the run ends at the next Continue.
std::optional<ExamRun::Answer> ExamRun::Judge(bool right, int choice) {
  answered_ = true;
  Answer a;
  a.right = right;
  a.choice = choice;
  if (right) {
    ++right_;
    a.points = PointsPerRight();
    score_ += a.points;
  } else {
    ++wrong_;
    if (rules_.enableLives) {
      --lives_;
    }
  }
  return a;
}

std::optional<ExamRun::Answer> ExamRun::AnswerToF(bool is_true) {
  if (over_ || answered_ || !Current().isToF) {
    return std::nullopt;
  }
  return Judge(is_true == Current().ToFAnswer, -1);
}

std::optional<ExamRun::Answer> ExamRun::AnswerChoice(int index) {
  if (over_ || answered_ || Current().isToF || index < 0 ||
      index >= static_cast<int>(choices_.size())) {
    return std::nullopt;
  }
  return Judge(choices_[static_cast<std::size_t>(index)].Correct, index);
}

std::optional<ExamRun::Answer> ExamRun::TimeOut() {
  if (over_ || answered_) {
    return std::nullopt;
  }
  return Judge(false, -1);
}

// True on the tick that reaches 0, false after that. It records no result itself, so the caller
// has to follow with TimeOut.
bool ExamRun::TickSecond() {
  if (over_ || answered_ || !rules_.enableTimer || time_left_ <= 0) {
    return false;
  }
  --time_left_;
  return time_left_ <= 0;
}

// With 5 questions at 10 points, one skip lowers TotalScore from 50 to 40 and costs no life.
void ExamRun::SkipCurrent() {
  if (over_ || answered_) {
    return;
  }
  answered_ = true;
  ++skipped_;
}

bool ExamRun::Continue() {
  if (over_) {
    return false;
  }
  if ((rules_.enableLives && lives_ <= 0) || current_ >= limit_) {
    over_ = true;
    return false;
  }
  ++current_;
  Load();
  return true;
}

}  // namespace quillo::exam
