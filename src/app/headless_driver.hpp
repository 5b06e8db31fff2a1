#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {
class App;
class Node;
}  // namespace engine

namespace quillo::app {

// Drives the game from JSON-lines commands, one answer line per command, for
// end-to-end tests and tools. Frames only run when a command asks for them
// (each 1/60 s of game time), so a script gives the same result every run.
class HeadlessDriver {
 public:
  static constexpr double kFrameSec = 1.0 / 60.0;

  explicit HeadlessDriver(engine::App& app) : app_(app) {}

  // Parses one command line and carries it out; returns the answer object.
  nlohmann::json handleLine(std::string_view line);
  // Reads commands until the input ends or a quit; returns the exit code.
  int run(std::istream& in, std::ostream& out);
  bool quitRequested() const { return quit_; }

  // In a page the frames run in real time: "wait" and "frames" then answer
  // {"ok": true, "defer": {...}} at once, the page lets that much time or that
  // many frames pass, and finishDeferred() gives the command's real answer.
  void setRealTimeWaits(bool on) { real_time_waits_ = on; }
  nlohmann::json finishDeferred(const nlohmann::json& defer);

  // Returns the state snapshot (also the answer of "state").
  nlohmann::json snapshot();

 private:
  nlohmann::json handle(const nlohmann::json& cmd);
  void frames(int n);
  void tap(float x, float y);
  nlohmann::json drag(const nlohmann::json& points);
  nlohmann::json spell(const std::string& word);
  nlohmann::json tree(const engine::Node& node) const;
  engine::Node* findNode(std::string_view path) const;

  engine::App& app_;
  bool quit_ = false;
  bool real_time_waits_ = false;
};

}  // namespace quillo::app
