#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace e2e {

class DriverSession;

// Small readings of the driver's answers and of the shipped level files that
// many journeys share.

// The dialogs open in a state, bottom first.
std::vector<std::string> dialogs(const nlohmann::json& state);
bool has(const std::vector<std::string>& list, const std::string& item);
// True when the state lists a button at that path.
bool hasButton(const nlohmann::json& state, const std::string& path);

// Presses a node, expects the driver to find it, and lets the game settle.
bool press(DriverSession& game, const std::string& path, double settle_sec = 0.4);

// The node at a path of names under a `tree` answer's scene root, or under
// its persistent root (null when neither has it).
nlohmann::json treeNode(const nlohmann::json& tree, const std::string& path);
// The text of the node at that path in the game's tree now ("" when none).
std::string textAt(DriverSession& game, const std::string& path);

// Writes the frame as NAME.png into the folder QUILLO_E2E_SHOTS names, when
// it names one (to look at what a journey showed); nothing otherwise.
void keepScreenshot(DriverSession& game, const std::string& name);

// A number written in Persian digits, as the game shows it.
std::string persianNumber(long long n);

// The non-empty pieces of text between separators.
std::vector<std::string> split(const std::string& text, char sep);
// The letters of UTF-8 text in order, as a bag, and how many there are.
std::vector<std::string> characters(const std::string& text);
std::multiset<std::string> letters(const std::string& text);
int letterCount(const std::string& text);

// A shipped level as its file says (number is 1-based).
struct LevelFile {
  int number = 0;
  std::string wheel;
  std::vector<std::string> answers;
};
LevelFile readLevelFile(int number);

// The day's exam as the running dev server hands it out (0 and empty when it
// does not answer).
struct TitleExam {
  int number = 0;
  std::string url;
};
TitleExam titleExam(const std::string& server_url);
std::string titleExamUrl(const std::string& server_url);

}  // namespace e2e
