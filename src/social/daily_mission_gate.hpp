#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/component.hpp"
#include "engine/inspector.hpp"

namespace engine {
class Button;
class Image;
class Node;
class Scene;
class Text;
}  // namespace engine

namespace quillo {
class DailyEventTimer;
class TimeManager;
}  // namespace quillo

namespace quillo::social {

// The daily-mission gate of the word-stack scene: checks the internet, signs
// in, reads the title data (prize, exam window and number, league period),
// posts this period's league score and shows the player's league line, and
// counts the exam window down on the exam button. Offline it shows the
// no-internet dialog once and tries again every ten seconds; one attempt runs
// at a time. Its cover only covers the gate, so the scene's back button and
// the rest of the scene stay usable.
class DailyMissionSceneController : public engine::Component {
 public:
  static constexpr double kRetrySec = 10.0;

  engine::Node* loadingPanel = nullptr;
  engine::Text* statusText = nullptr;
  engine::Text* PrizeMountText = nullptr;
  engine::Button* examButton = nullptr;
  engine::Text* timeLabel = nullptr;
  engine::Node* leagueLine = nullptr;
  engine::Text* currentPlayerDeegreText = nullptr;
  engine::Text* currentPlayerNameText = nullptr;
  engine::Text* currentPlayerScoreText = nullptr;
  engine::Image* avatarImage = nullptr;

  DailyMissionSceneController();
  ~DailyMissionSceneController() override;

  void TryAgain();
  void EnterExam();

  void awake() override;
  void start() override;
  void update() override;

  enum class Phase { Loading, Offline, Failed, Ready };
  Phase phase() const { return phase_; }

 private:
  void attempt();
  void afterLogin(std::uint64_t generation);
  void postLeague(std::uint64_t generation, std::int32_t score);
  void failed(std::uint64_t generation, const std::string& report);
  void showTimerLabel();
  bool current(std::uint64_t generation) const;

  std::unique_ptr<TimeManager> time_;
  std::unique_ptr<DailyEventTimer> timer_;
  bool timer_started_ = false;
  bool exam_closed_ = true;
  std::string exam_text_;
  std::optional<std::int32_t> examNumber;
  std::string examUrl;
  std::optional<std::int32_t> leagueNumber;
  std::string prize_;
  struct League {
    int rank = 0;
    std::string name;
    std::int32_t score = 0;
    int avatar = 0;
  };
  std::optional<League> league_;
  Phase phase_ = Phase::Loading;
  bool entering_ = false;
  bool told_offline_ = false;
  std::uint64_t generation_ = 0;
  int attempts_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  engine::Inspector::Token token_;
  int saved_handle_ = 0;
};

// Builds the gate into its slot and the league button beside it; false (logged)
// when the scene has no slot.
bool AttachDailyMissionGate(engine::Scene& scene);

}  // namespace quillo::social
