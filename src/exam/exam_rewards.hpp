#pragma once

#include <cstdint>
#include <string>

namespace quillo::exam {

class ExamRun;

// What a run pays into the player's profile. Only the first run of an exam
// is scored: its right answers add to the league score "UserLeagueScore" at
// once (leaving mid-run keeps them), and its end pays the score out as coins
// through the coin check. A run played again pays nothing.
class ExamRewards {
 public:
  explicit ExamRewards(bool scored) : scored_(scored) {}
  bool Scored() const { return scored_; }

  // Adds a right answer's points to the league score (scored runs only).
  void RightAnswer(int points) const;
  // Pays the end-of-run prize; returns the coins paid (0 when unscored, with
  // no right answer, or when the coin check refused).
  int PayPrize(const ExamRun& run) const;
  // Keeps the score under the plain key when it beats the best so far (an
  // empty key keeps nothing); returns the best score.
  static int KeepBestScore(const std::string& key, int score);
  static int BestScore(const std::string& key);

 private:
  bool scored_;
};

}  // namespace quillo::exam
