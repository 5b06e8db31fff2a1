#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "exam/question_file.hpp"

namespace quillo::exam {

// The rules of one run, from the scene's settings and the category.
struct RunRules {
  bool enableTimer = true;
  int timerSec = 15;
  bool enableLives = true;
  int lives = 3;
  int stepPoints = 10;          // per right answer while the timer is on
  int pointsPerQuestion = 100;  // per right answer without the timer
  bool limitQuestions = false;
  int questionLimit = 0;
  bool shuffleQuestions = true;
  bool shuffleAnswers = true;
  int maxChoices = 4;  // answer bars of the layout
};

// One play through an exam's questions, without any screen: the question
// order, the choices on show, the countdown, lives, score and counts. The
// scene shows it and feeds it taps and seconds; it ends by lives or after the
// last question to ask.
class ExamRun {
 public:
  struct Answer {
    bool right = false;
    int points = 0;
    int choice = -1;  // the bar pressed; -1 for true-or-false or a timeout
  };

  // Picks an index uniformly in [lo, hi] (the game's seeded generator).
  using Pick = std::function<std::size_t(std::size_t lo, std::size_t hi)>;

  void Prepare(std::vector<QuestionFormat> questions, const RunRules& rules, Pick pick);
  // The questions in the order they are asked.
  const std::vector<QuestionFormat>& Questions() const { return questions_; }

  int QuestionsInFile() const { return static_cast<int>(questions_.size()); }
  // Index of the last question to ask.
  int QuestionsLimit() const { return limit_; }
  int QuestionsToAsk() const { return limit_ + 1; }
  int CurrentQuestion() const { return current_; }
  const QuestionFormat& Current() const { return questions_[static_cast<std::size_t>(current_)]; }
  // The current question's choices in display order (at most the layout's bars).
  const std::vector<AnswerFormat>& Choices() const { return choices_; }
  const RunRules& Rules() const { return rules_; }

  // Answers the current question; nullopt when it is answered already, the
  // run is over, or the answer does not fit the question.
  std::optional<Answer> AnswerToF(bool is_true);
  std::optional<Answer> AnswerChoice(int index);
  // The time ran out: a wrong answer with nothing pressed.
  std::optional<Answer> TimeOut();
  // One second passed on the countdown; true when the time has just run out.
  bool TickSecond();
  // Leaves the current question out (its picture never came): not right, not
  // wrong, and not in the stars' full marks.
  void SkipCurrent();
  // Goes on to the next question; false when the run is over instead.
  bool Continue();

  bool Answered() const { return answered_; }
  bool Over() const { return over_; }
  int Score() const { return score_; }
  int Right() const { return right_; }
  int Wrong() const { return wrong_; }
  int Skipped() const { return skipped_; }
  int LivesLeft() const { return lives_; }
  int TimeLeft() const { return time_left_; }
  int PointsPerRight() const;
  // Full marks: the points of a right answer times the questions that could be answered.
  float TotalScore() const;
  // The three star fills (0..1 each) for a count against full marks; empty when there are none.
  static std::array<float, 3> Stars(float count, float total);
  // The coins the run earns: its score rounded up, nothing without a right answer.
  int Prize() const;

 private:
  void Load();
  std::optional<Answer> Judge(bool right, int choice);

  RunRules rules_;
  std::vector<QuestionFormat> questions_;
  std::vector<AnswerFormat> choices_;
  Pick pick_;
  int limit_ = -1;
  int current_ = 0;
  int score_ = 0;
  int right_ = 0;
  int wrong_ = 0;
  int skipped_ = 0;
  int lives_ = 0;
  int time_left_ = 0;
  bool answered_ = false;
  bool over_ = true;
};

// Shuffles as the quiz always has: for each i, j uniform in [i, n-1].
template <class T>
void shuffleItems(std::vector<T>& items, const ExamRun::Pick& pick) {
  const std::size_t n = items.size();
  for (std::size_t i = 0; i + 1 < n && pick; ++i) {
    std::swap(items[i], items[pick(i, n - 1)]);
  }
}

}  // namespace quillo::exam
