#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sys/types.h>

namespace e2e {

// A running `quillo --headless` child process, talked to over pipes one JSON
// line at a time, like a tool driving the game interactively. Each test gets
// its own data folder, removed afterwards.
class DriverSession {
 public:
  explicit DriverSession(std::vector<std::string> extra_args = {},
                         std::filesystem::path data_dir = {});
  DriverSession(const DriverSession&) = delete;
  DriverSession& operator=(const DriverSession&) = delete;
  ~DriverSession();

  // Sends one command and returns its answer (null when the game died).
  nlohmann::json send(const nlohmann::json& command);
  // Sends a raw line (for malformed-input tests).
  nlohmann::json sendRaw(const std::string& line);
  // Lets the game run until its state satisfies `ok` or `max_real_sec` real
  // seconds pass (network and files take real time, not game time); returns
  // the last state seen.
  nlohmann::json waitForState(const std::function<bool(const nlohmann::json&)>& ok,
                              double max_real_sec = 30.0);
  // Sends quit and waits for the process; returns its exit status.
  int quit();
  // Writes a command without waiting for its answer, lets the game run for
  // up to `delay_us`, then kills it (SIGKILL) wherever it is, as a phone
  // killing the app mid-frame would; returns once the process is gone.
  void sendAndKill(const nlohmann::json& command, int delay_us);

  const std::filesystem::path& dataDir() const { return data_dir_; }
  // What the game has logged so far (empty when QUILLO_E2E_LOGS shows the log).
  std::string logText() const;
  // The game's process id (-1 once it has ended).
  pid_t pid() const { return pid_; }

 private:
  std::string readLine();
  // Prints the end of the game's log once, when it stops answering, so that a
  // crash or a hang seen in CI says what the game last did.
  void tellLastLog(const std::string& command);

  pid_t pid_ = -1;
  FILE* to_game_ = nullptr;
  FILE* from_game_ = nullptr;
  std::filesystem::path data_dir_;
  bool own_data_dir_ = false;
  std::filesystem::path log_path_;  // the game's stderr, unless QUILLO_E2E_LOGS shows it
  bool told_log_ = false;
};

// A fresh temporary folder for a player's data.
std::filesystem::path makeTempDir(const std::string& tag);

}  // namespace e2e
