#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver_session.hpp"

namespace e2e {

// A level's words as the level file has them.
struct LevelWords {
  std::string letters;
  std::vector<std::string> answers;
  std::vector<std::string> valid;
};

// Reads level n (counted from 1) from the asset folder.
LevelWords loadLevelWords(int level);

// The autoplay bot: plays levels through the headless driver the way a
// player would: opens the level, spells one wrong word and one extra word,
// then every board word still hidden, waits for the level-complete dialog to
// finish counting, presses its play button, and claims a level-up prize when
// the map offers one.
class Autoplay {
 public:
  // Sends one command line and returns the answer (null when the game died).
  using Transport = std::function<nlohmann::json(const nlohmann::json&)>;

  explicit Autoplay(DriverSession& session) { attach(session); }
  // Plays through any driver, e.g. one in the same process.
  explicit Autoplay(Transport transport) : transport_(std::move(transport)) {}

  void attach(DriverSession& session) {
    session_ = &session;
    transport_ = [&session](const nlohmann::json& c) { return session.send(c); };
  }

  // Plays level n (from 1) to the map; an error text when something went
  // wrong. Every command's answer is checked.
  std::optional<std::string> playLevel(int level);

  // Commands sent so far (kill trials pick one of the next ones).
  int commandsSent() const { return commands_; }
  // The last state the game answered with.
  const nlohmann::json& lastState() const { return last_state_; }
  // Frames the game ran so far (from the answers).
  std::int64_t lastFrame() const { return last_frame_; }

  // Sends one command; null answer or ok false is an error.
  std::optional<std::string> send(const nlohmann::json& command, nlohmann::json* answer = nullptr);
  nlohmann::json state();

  // When set, the command numbered kill_at (counted over the bot's life) is
  // sent and the game killed during it; playLevel then returns "killed".
  std::optional<int> killAt;
  std::mt19937 rng{7};

 private:
  std::optional<std::string> waitFor(const std::string& what,
                                     const std::function<bool(const nlohmann::json&)>& pred,
                                     double max_sec);
  std::optional<std::string> pressButton(const std::string& path_suffix);
  DriverSession* session_ = nullptr;
  Transport transport_;
  int commands_ = 0;
  nlohmann::json last_state_;
  std::int64_t last_frame_ = 0;
};

// Runs `quillo COMMAND --data-dir D` and returns its JSON (null on failure).
nlohmann::json toolJson(const std::string& command, const std::filesystem::path& dir);
// Runs `quillo data show --data-dir D` and returns its JSON (null on failure).
nlohmann::json dataShow(const std::filesystem::path& dir);
// The reminders `quillo notifications list --data-dir D` lists (null on failure).
nlohmann::json scheduledReminders(const std::filesystem::path& dir);

}  // namespace e2e
