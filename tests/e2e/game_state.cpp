#include "game_state.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>
#include <httplib.h>

#include "autoplay.hpp"
#include "driver_session.hpp"

namespace e2e {

std::vector<std::string> dialogs(const nlohmann::json& state) {
  std::vector<std::string> out;
  if (state.is_object() && state.contains("dialogs")) {
    for (const auto& d : state["dialogs"]) {
      out.push_back(d.get<std::string>());
    }
  }
  return out;
}

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

bool hasButton(const nlohmann::json& state, const std::string& path) {
  if (!state.is_object() || !state.contains("buttons")) {
    return false;
  }
  for (const auto& b : state["buttons"]) {
    if (b.value("path", "") == path) {
      return true;
    }
  }
  return false;
}

bool press(DriverSession& game, const std::string& path, double settle_sec) {
  const nlohmann::json answer = game.send({{"cmd", "press"}, {"node", path}});
  const bool ok = answer.is_object() && answer.value("ok", false);
  EXPECT_TRUE(ok) << path << ": " << answer.dump();
  game.send({{"cmd", "wait"}, {"seconds", settle_sec}});
  return ok;
}

namespace {

nlohmann::json nodeUnder(const nlohmann::json& root, const std::string& path) {
  nlohmann::json n = root;
  std::stringstream parts(path);
  std::string name;
  while (std::getline(parts, name, '/')) {
    nlohmann::json next;
    if (n.is_object() && n.contains("children")) {
      for (const nlohmann::json& c : n["children"]) {
        if (c.value("name", "") == name) {
          next = c;
          break;
        }
      }
    }
    if (next.is_null()) {
      return next;
    }
    n = std::move(next);
  }
  return n;
}

}  // namespace

nlohmann::json treeNode(const nlohmann::json& tree, const std::string& path) {
  if (!tree.is_object()) {
    return nullptr;
  }
  for (const char* root : {"scene", "persistent"}) {
    if (tree.contains(root)) {
      if (nlohmann::json n = nodeUnder(tree[root], path); !n.is_null()) {
        return n;
      }
    }
  }
  return nullptr;
}

std::string textAt(DriverSession& game, const std::string& path) {
  const nlohmann::json n = treeNode(game.send({{"cmd", "tree"}}), path);
  return n.is_object() ? n.value("text", "") : "";
}

std::string persianNumber(long long n) {
  static const char* kDigits[] = {"۰", "۱", "۲", "۳", "۴", "۵", "۶", "۷", "۸", "۹"};
  std::string out = n < 0 ? "-" : "";
  for (char c : std::to_string(n < 0 ? -n : n)) {
    out += kDigits[c - '0'];
  }
  return out;
}

void keepScreenshot(DriverSession& game, const std::string& name) {
  const char* folder = std::getenv("QUILLO_E2E_SHOTS");
  if (folder == nullptr || *folder == '\0') {
    return;
  }
  std::filesystem::create_directories(folder);
  game.send({{"cmd", "screenshot"},
             {"file", (std::filesystem::path(folder) / (name + ".png")).string()}});
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, sep)) {
    if (!piece.empty()) {
      out.push_back(piece);
    }
  }
  return out;
}

std::vector<std::string> characters(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The first byte gives the length of the whole character. The Persian letter "س" is the bytes
    // 0xD8 0xB3, so 0xD8 gives n = 2 and the loop steps over both.
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

std::multiset<std::string> letters(const std::string& text) {
  const std::vector<std::string> all = characters(text);
  return {all.begin(), all.end()};
}

int letterCount(const std::string& text) {
  int n = 0;
  for (unsigned char c : text) {
    n += (c & 0xC0) != 0x80 ? 1 : 0;
  }
  return n;
}

LevelFile readLevelFile(int number) {
  LevelWords words = loadLevelWords(number);
  return {number, std::move(words.letters), std::move(words.answers)};
}

TitleExam titleExam(const std::string& server_url) {
  // The server chooses the day's exam, so it is asked, as the game asks it.
  httplib::Client http(server_url);
  http.set_connection_timeout(5);
  http.set_read_timeout(10);
  auto login =
      http.Post("/Client/LoginWithCustomID",
                R"({"CustomId":"e2e-title-reader","CreateAccount":true})", "application/json");
  if (!login || login->status != 200) {
    return {};
  }
  const auto ticket = nlohmann::json::parse(login->body, nullptr, false)["data"].value(
      "SessionTicket", std::string());
  auto title =
      http.Post("/Client/GetTitleData", {{"X-Authorization", ticket}}, "{}", "application/json");
  if (!title || title->status != 200) {
    return {};
  }
  auto data = nlohmann::json::parse(title->body, nullptr, false);
  if (!data.is_object()) {
    return {};
  }
  const auto& d = data["data"]["Data"];
  return {std::atoi(d.value("ExamNumber", std::string("0")).c_str()),
          d.value("ExamUrl", std::string())};
}

std::string titleExamUrl(const std::string& server_url) {
  return titleExam(server_url).url;
}

}  // namespace e2e
