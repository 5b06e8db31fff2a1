#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver_session.hpp"

namespace e2e {

// Plays the word-stack mode through the driver as a person would: enters it
// from the intro, continues at the next level, drags across the tiles of a
// word it can read on the board, and presses the panel's next button. Along
// the way it makes one invalid drag, finds one extra word and uses each hint
// once; it keeps count of the coins those cost.
class WordStackBot {
 public:
  explicit WordStackBot(DriverSession& session);
  void attach(DriverSession& session) {
    session_ = &session;
    killed_ = false;
  }
  // True once the game was killed (every later error follows from that).
  bool killed() const { return killed_; }

  // Enters the mode from the intro and opens the next level to play.
  std::optional<std::string> enter();
  // Plays the open level until its panel shows, then presses next (or, after
  // the last wanted level, stops on the panel).
  std::optional<std::string> playLevel(bool press_next);
  // Presses the panel's next-level button and waits for that level.
  std::optional<std::string> next();

  std::optional<std::string> send(const nlohmann::json& command, nlohmann::json* answer = nullptr);
  nlohmann::json state();
  nlohmann::json ws() { return state()["wordstack"]; }
  const nlohmann::json& lastState() const { return last_state_; }

  // Coin changes the bot has seen in the answers, across restarts: what was
  // taken (each charge listed) and what was paid.
  int spent = 0;
  int earned = 0;
  std::vector<int> charges;
  bool usedInvalid = false;
  bool usedExtra = false;
  std::set<std::string> hintsUsed;
  // When set, the command numbered killAt is sent and the game killed during it.
  std::optional<int> killAt;
  int commandsSent() const { return commands_; }
  std::mt19937 rng{18};

 private:
  std::optional<std::string> waitFor(const std::string& what,
                                     const std::function<bool(const nlohmann::json&)>& pred,
                                     std::chrono::milliseconds limit);
  std::optional<std::string> useHint(const std::string& id, const nlohmann::json& before);
  std::optional<std::string> tryExtraWord(const nlohmann::json& w);
  void noteCoins(int coins);
  std::optional<int> last_coins_;

  DriverSession* session_;
  std::unordered_set<std::string> extra_words_;
  int commands_ = 0;
  bool killed_ = false;
  nlohmann::json last_state_;
};

}  // namespace e2e
