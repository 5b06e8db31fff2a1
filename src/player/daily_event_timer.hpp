#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quillo {

class TimeManager;

// The daily quiz window's countdown on the exam button: before the window it
// counts down to the start with the button off, inside it (when today's exam is
// not taken yet) to the end with the button on, after it says the event is over.
// Reads the time of day from the time page and re-reads it whenever a countdown
// runs out. Set up anew each time the daily-mission scene gets its title data.
class DailyEventTimer {
 public:
  // `last_exam_number` reads "UserlastUserExamNumber"; the obscured store when empty.
  explicit DailyEventTimer(TimeManager& time_manager,
                           std::function<std::int32_t()> last_exam_number = nullptr);
  ~DailyEventTimer();
  DailyEventTimer(const DailyEventTimer&) = delete;
  DailyEventTimer& operator=(const DailyEventTimer&) = delete;

  // Keeps the window and exam number and starts the time check.
  void StartTimer(const std::string& startT, const std::string& endT, std::int32_t examNumber);
  // Fetches the time of day and re-evaluates.
  void CheckTime();
  // Runs once per frame with the seconds since the last frame.
  void update(double delta_sec);

  // Returns "hh:mm:ss" of a span of milliseconds (hours wrap at 24), whole
  // seconds rounded up so a countdown shows its full length first and 00:00:00
  // only at zero.
  static std::string GetRemainingTime(double ms);
  // Parses "hh:mm[:ss]" (or "d.hh:mm:ss") into seconds.
  static std::optional<double> parseTimeSpan(std::string_view text);

  // What the button shows.
  const std::string& label() const { return timeLabel; }
  bool buttonInteractable() const { return interactable_; }

  static DailyEventTimer* instance;

  static constexpr const char* kChecking = "Checking the time";
  static constexpr const char* kOver = "Event is over, comeback tomorrow";
  static constexpr const char* kStartingSoon = "Starting Soon : ";
  static constexpr const char* kStarted = "Event Started! Time Remaining : ";

 private:
  TimeManager& time_manager_;
  std::function<std::int32_t()> last_exam_number_;
  std::string timeLabel;
  bool interactable_ = false;
  std::string StartTime;
  std::string EndTime;
  std::int32_t examNumber = 0;
  double eventStartTime = 0;  // seconds of the day
  double eventEndTime = 0;
  double currentTime = 0;
  double tcounter = 0;  // remaining milliseconds
  std::string Timeformat;
  bool window_ok_ = false;
  bool timerSet = false;
  bool countIsReady = false;
  bool countIsReady2 = false;
  std::uint64_t generation_ = 0;  // drops answers of superseded checks
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace quillo
