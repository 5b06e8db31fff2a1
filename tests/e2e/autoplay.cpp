#include "autoplay.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "game_state.hpp"

namespace e2e {
namespace {

// The environment's asset folder, else the one the build was made with (the
// benchmarks run without the test environment).
std::string assetDir() {
  // An empty variable counts as unset; otherwise the level path would start at the file system's
  // root.
  if (const char* dir = std::getenv("QUILLO_ASSET_DIR"); dir && *dir) {
    return dir;
  }
#ifdef QUILLO_ASSET_DIR
  return QUILLO_ASSET_DIR;
#else
  return "assets";
#endif
}

bool contains(const std::vector<std::string>& v, const std::string& w) {
  return std::find(v.begin(), v.end(), w) != v.end();
}

}  // namespace

LevelWords loadLevelWords(int level) {
  // Levels count from 1 but their files from 0, so level 1 reads Level_0.json.
  std::ifstream in(assetDir() + "/levels/World_0/SubWorld_0/Level_" + std::to_string(level - 1) +
                   ".json");
  LevelWords w;
  // With exceptions off, a missing or broken file gives a discarded value. The words then stay
  // empty, and playLevel reports that the level has none.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    return w;
  }
  w.letters = j.value("word", "");
  w.answers = split(j.value("answers", ""), '|');
  w.valid = split(j.value("validWords", ""), '|');
  return w;
}

std::optional<std::string> Autoplay::send(const nlohmann::json& command, nlohmann::json* answer) {
  // Counted before the kill check, so killAt names a command by its own number: with 10 sent and
  // killAt 13, the third command from now is the one.
  ++commands_;
  // The match is exact, so a number already passed never fires. A bot built from a plain transport
  // has no session to kill and ignores killAt.
  if (killAt && session_ && commands_ == *killAt) {
    std::uniform_int_distribution<int> delay(0, 4000);
    // This returns without touching last_state_, which therefore still holds what the game last
    // answered before the kill.
    session_->sendAndKill(command, delay(rng));
    return "killed";
  }
  nlohmann::json a = transport_(command);
  if (a.is_null()) {
    return "the game died during " + command.dump();
  }
  if (!a.value("ok", false)) {
    return command.dump() + " failed: " + a.dump();
  }
  if (a.contains("frame") && a["frame"].is_number()) {
    last_frame_ = a["frame"].get<std::int64_t>();
  }
  if (command.value("cmd", "") == "state") {
    // Copied here because the answer may be moved out to the caller just below.
    last_state_ = a;
  }
  if (answer) {
    *answer = std::move(a);
  }
  return std::nullopt;
}

nlohmann::json Autoplay::state() {
  nlohmann::json s;
  if (send({{"cmd", "state"}}, &s)) {
    return nullptr;
  }
  return s;
}

std::optional<std::string> Autoplay::waitFor(const std::string& what,
                                             const std::function<bool(const nlohmann::json&)>& pred,
                                             double max_sec) {
  // Time is the sum of the waits asked for, not the clock. The check comes before the wait, so a
  // limit of 5.0 gives 21 checks, and each unsuccessful round adds two commands to the count.
  for (double t = 0.0; t <= max_sec; t += 0.25) {
    nlohmann::json s;
    if (auto err = send({{"cmd", "state"}}, &s)) {
      return err;
    }
    if (pred(s)) {
      return std::nullopt;
    }
    if (auto err = send({{"cmd", "wait"}, {"seconds", 0.25}})) {
      return err;
    }
  }
  return "timed out waiting for " + what + "; last seen: scene " + last_state_["scene"].dump() +
         ", dialogs " + last_state_["dialogs"].dump() + ", buttons " +
         last_state_["buttons"].dump();
}

std::optional<std::string> Autoplay::pressButton(const std::string& path_suffix) {
  nlohmann::json s;
  if (auto err = send({{"cmd", "state"}}, &s)) {
    return err;
  }
  for (const auto& b : s["buttons"]) {
    const std::string path = b.value("path", "");
    // The length test comes first because the subtraction is unsigned and would wrap for a path
    // shorter than the suffix.
    if (path.size() >= path_suffix.size() &&
        path.compare(path.size() - path_suffix.size(), path_suffix.size(), path_suffix) == 0) {
      return send({{"cmd", "press"}, {"node", path}});
    }
  }
  return "no button " + path_suffix + " on screen";
}

std::optional<std::string> Autoplay::playLevel(int level) {
  const LevelWords words = loadLevelWords(level);
  if (words.answers.empty()) {
    return "level " + std::to_string(level) + " has no words";
  }
  if (auto err = send({{"cmd", "open_level"}, {"level", level}})) {
    return err;
  }
  nlohmann::json s;
  if (auto err = send({{"cmd", "state"}}, &s)) {
    return err;
  }
  if (s["scene"].value("index", -1) != 2 || s["board"].size() != words.answers.size()) {
    return "level " + std::to_string(level) + " did not open: " + s["board"].dump();
  }
  // A wrong word: the wheel's letters in an order that spells nothing.
  std::vector<std::string> letters = characters(words.letters);
  std::sort(letters.begin(), letters.end());
  do {
    std::string w = letters[0] + letters[1] + letters[2 % letters.size()];
    if (letters.size() >= 3 && !contains(words.answers, w) && !contains(words.valid, w)) {
      if (auto err = send({{"cmd", "spell"}, {"word", w}})) {
        return err;
      }
      break;
    }
  } while (std::next_permutation(letters.begin(), letters.end()));
  // One extra word, when the level has one.
  for (const std::string& w : words.valid) {
    if (!contains(words.answers, w)) {
      if (auto err = send({{"cmd", "spell"}, {"word", w}})) {
        return err;
      }
      break;
    }
  }
  // Every board word still hidden (a resumed level shows some already).
  for (std::size_t i = 0; i < words.answers.size(); ++i) {
    if (s["board"][i].value("found", false)) {
      continue;
    }
    if (auto err = send({{"cmd", "spell"}, {"word", words.answers[i]}})) {
      return err;
    }
  }
  auto winDone = [](const nlohmann::json& st) {
    for (const auto& b : st["buttons"]) {
      const std::string p = b.value("path", "");
      if (p.find("WinDialog") != std::string::npos && p.size() >= 5 &&
          p.compare(p.size() - 5, 5, "/Play") == 0) {
        return true;
      }
    }
    return false;
  };
  if (auto err = waitFor("the level-complete dialog", winDone, 30.0)) {
    return err;
  }
  if (auto err = pressButton("WinDialog/Panel/Play")) {
    return err;
  }
  auto onMap = [](const nlohmann::json& st) { return st["scene"].value("index", -1) == 1; };
  if (auto err = waitFor("the level map", onMap, 5.0)) {
    return err;
  }
  // The map offers a pending level-up prize shortly after arrival.
  if (auto err = send({{"cmd", "wait"}, {"seconds", 0.3}})) {
    return err;
  }
  nlohmann::json m = state();
  if (m.is_null()) {
    return "the game died on the map";
  }
  // An interstitial between levels is skipped, as a player would.
  if (m.contains("ads") && m["ads"].value("showing", false)) {
    if (auto err = send({{"cmd", "ad"}, {"action", "close"}})) {
      return err;
    }
    if (auto err = send({{"cmd", "wait"}, {"seconds", 0.3}})) {
      return err;
    }
    m = state();
  }
  if (contains(m["dialogs"].get<std::vector<std::string>>(), "UserLevel")) {
    if (auto err = pressButton("LevelUpPrizeDialog/Panel/Claim")) {
      return err;
    }
    auto canGoOn = [](const nlohmann::json& st) {
      for (const auto& b : st["buttons"]) {
        if (b.value("path", "").find("LevelUpPrizeDialog/Panel/Continue") != std::string::npos) {
          return true;
        }
      }
      return false;
    };
    if (auto err = waitFor("the level-up prize", canGoOn, 8.0)) {
      return err;
    }
    if (auto err = pressButton("LevelUpPrizeDialog/Panel/Continue")) {
      return err;
    }
    if (auto err = send({{"cmd", "wait"}, {"seconds", 0.5}})) {
      return err;
    }
  }
  return std::nullopt;
}

nlohmann::json toolJson(const std::string& command, const std::filesystem::path& dir) {
  const std::string cmd =
      std::string(QUILLO_BINARY) + " " + command + " --data-dir '" + dir.string() + "' 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) {
    return nullptr;
  }
  std::string out;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
    out.append(buf, n);
  }
  ::pclose(p);
  return nlohmann::json::parse(out, nullptr, false);
}

nlohmann::json dataShow(const std::filesystem::path& dir) {
  return toolJson("data show", dir);
}

nlohmann::json scheduledReminders(const std::filesystem::path& dir) {
  return toolJson("notifications list", dir);
}

}  // namespace e2e
