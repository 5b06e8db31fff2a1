#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/inspector.hpp"

namespace quillo::online {

// Words the player says are real though a level refused them. Each word and
// level is kept once, in the settings store, until the backend has it, so a
// report made offline or just before the game was killed still goes out.
struct WordReports {
  static constexpr const char* kKey = "WordReports";
  // Sent reports remembered, so the same word of a level is not sent again.
  static constexpr std::size_t kSentKept = 500;

  struct Report {
    std::string word;
    int level = 0;
  };

  // Queues a report and commits it; false when that word of that level was
  // already reported (waiting or sent).
  static bool Add(std::string_view word, int level);
  static bool Reported(std::string_view word, int level);
  static std::vector<Report> Pending();
  static int SentCount();
  // The backend has the report (or refused it for good): it leaves the queue.
  static void Settle(std::string_view word, int level);
};

// Sends the waiting reports one at a time once the player is signed in; a
// failed send waits, longer each time, and is tried again.
class WordReportSender : public engine::Component {
 public:
  ~WordReportSender() override { state_->alive = false; }
  void awake() override;
  void update() override;

 private:
  struct Shared {
    bool alive = true;
    bool sending = false;
    int failures = 0;
    double next_try = 0.0;  // the engine's unscaled time
  };
  std::shared_ptr<Shared> state_ = std::make_shared<Shared>();
  engine::Inspector::Token token_;
};

}  // namespace quillo::online
