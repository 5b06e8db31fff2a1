// A player tries everyday words on levels across the game and taps a found
// row to read what the word means.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "driver_session.hpp"
#include "game_state.hpp"

namespace {

using json = nlohmann::json;
using e2e::letters;
using e2e::split;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, which json::parse in the first test then
// rejects with an exception.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool spells(const std::string& wheel, const std::string& word) {
  auto pool = letters(wheel);
  // Each matched letter is erased by iterator, which takes out one entry, so a letter used twice
  // needs two entries in the pool. An empty word passes.
  for (const auto& l : letters(word)) {
    auto it = pool.find(l);
    if (it == pool.end()) {
      return false;
    }
    pool.erase(it);
  }
  return true;
}

fs::path assetDir() {
  // The environment variable, read at run time, wins over the path compiled in.
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  return dir ? fs::path(dir) : fs::path(QUILLO_ASSET_DIR);
}

// A word as the list writes it (سه‌شنبه) in the letters a wheel spells (سهشنبه).
std::string wheelLetters(std::string w) {
  static const std::pair<std::string, std::string> kMarks[] = {
      {"\u200C", ""}, {"أ", "ا"}, {"ؤ", "و"}, {"ئ", "ی"}};
  for (const auto& [from, to] : kMarks) {
    for (auto at = w.find(from); at != std::string::npos; at = w.find(from, at)) {
      w.replace(at, from.size(), to);
    }
  }
  return w;
}

std::vector<std::string> mustAccept() {
  std::vector<std::string> out;
  for (const auto& line :
       split(readFile(fs::path(QUILLO_SOURCE_DIR) / "tools/levelgen/data/must_accept.txt"), '\n')) {
    if (line[0] != '#') {
      out.push_back(wheelLetters(line));
    }
  }
  return out;
}

// How the game shows a whole word: as written when display_forms.json says so.
std::string shownAs(const json& forms, const std::string& word) {
  return forms.value(word, word);
}

// One game session on a temporary folder of its own, which goes away with the object; anything to
// be kept from it has to be copied out first.
class WordsPlayer {
 public:
  json send(const json& c) { return game_.send(c); }
  json state() { return game_.send({{"cmd", "state"}}); }
  void wait(double s) { game_.send({{"cmd", "wait"}, {"seconds", s}}); }
  // The board row of a word, or -1.
  static int rowOf(const e2e::LevelFile& l, const std::string& word) {
    // The index in the level file doubles as the index into the state's board array, and the tests
    // rely on the two having the same order.
    for (std::size_t i = 0; i < l.answers.size(); ++i) {
      if (l.answers[i] == word) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }
  // The driver's path of the button labelled `label`, or "".
  static std::string buttonPath(const json& state, const std::string& label) {
    for (const auto& b : state["buttons"]) {
      if (b["label"] == label) {
        return b["path"].get<std::string>();
      }
    }
    return "";
  }
  int quit() { return game_.quit(); }
  const fs::path& dataDir() const { return game_.dataDir(); }

 private:
  e2e::DriverSession game_;
};

TEST(EverydayWords, TenLevelsAcceptEverydayWordsAndAFoundRowShowsItsMeaning) {
  const auto must = mustAccept();
  ASSERT_GE(must.size(), 400u);
  const auto meanings = json::parse(readFile(assetDir() / "levels/meanings.json"));
  const auto forms = json::parse(readFile(assetDir() / "levels/display_forms.json"));
  WordsPlayer p;
  std::set<std::string> tried;
  int levelsChecked = 0;
  bool screenshot = false;
  // Level 1 is the tutorial's; from level 5 on, one level in every 41.
  for (int start = 5; start <= 420 && levelsChecked < 10; start += 41) {
    // The first level from here on whose wheel spells an everyday word not tried yet.
    e2e::LevelFile level;
    std::vector<std::string> words;
    for (int n = start; n < start + 41 && n <= 420 && words.empty(); ++n) {
      level = e2e::readLevelFile(n);
      const std::size_t minLetters = letters(level.wheel).size() > 3 ? 3 : 2;
      for (const auto& w : must) {
        if (letters(w).size() >= minLetters && spells(level.wheel, w) && !tried.contains(w) &&
            std::find(words.begin(), words.end(), w) == words.end() && words.size() < 2) {
          words.push_back(w);
        }
      }
    }
    if (words.empty()) {
      continue;
    }
    SCOPED_TRACE("level " + std::to_string(level.number) + " " + level.wheel);
    ASSERT_TRUE(p.send({{"cmd", "open_level"}, {"level", level.number}})["ok"].get<bool>());
    p.wait(3.0);  // the level's intro panel goes
    for (const auto& w : words) {
      tried.insert(w);
      const json before = p.state();
      const auto extraBefore = before["extra"]["found"].size();
      ASSERT_TRUE(p.send({{"cmd", "spell"}, {"word", w}})["ok"].get<bool>()) << w;
      p.wait(0.8);
      const json after = p.state();
      const int row = WordsPlayer::rowOf(level, w);
      if (row >= 0) {
        EXPECT_TRUE(after["board"][row]["found"].get<bool>()) << w << " is a board word";
      } else {
        EXPECT_EQ(after["extra"]["found"].size(), extraBefore + 1)
            << w << " counts as an extra word";
      }
    }

    // Find the first board word, then tap its row.
    const std::string answer = level.answers.front();
    json s = p.state();
    if (!s["board"][0]["found"].get<bool>()) {
      ASSERT_TRUE(p.send({{"cmd", "spell"}, {"word", answer}})["ok"].get<bool>());
      p.wait(1.0);
      s = p.state();
    }
    ASSERT_TRUE(s["board"][0]["found"].get<bool>()) << answer;
    if (!s["dialogs"].empty()) {
      continue;  // the last board word finished the level: the win dialog is up
    }
    const std::string path = WordsPlayer::buttonPath(s, answer);
    ASSERT_FALSE(path.empty()) << "the found row " << answer << " is a button";
    ASSERT_TRUE(p.send({{"cmd", "press"}, {"node", path}})["ok"].get<bool>());
    p.wait(0.5);
    s = p.state();
    ASSERT_EQ(s["dialogs"], json::array({"meaningWord"})) << s["dialogs"].dump();
    EXPECT_EQ(s["meaning"]["word"], shownAs(forms, answer));
    EXPECT_EQ(s["meaning"]["text"], meanings.at(answer));
    if (!screenshot) {
      const auto file = p.dataDir() / "meaning.png";
      ASSERT_TRUE(p.send({{"cmd", "screenshot"}, {"file", file.string()}})["ok"].get<bool>());
      EXPECT_GT(fs::file_size(file), 10000u);
      if (const char* keep = std::getenv("QUILLO_E2E_SHOTS")) {
        fs::copy_file(file, fs::path(keep) / "meaning_panel.png",
                      fs::copy_options::overwrite_existing);
      }
      screenshot = true;
    }
    // Every other close: a tap on the panel, or the back key.
    if (levelsChecked % 2 == 0) {
      ASSERT_TRUE(
          p.send({{"cmd", "press"}, {"node", "MeaningWordDialog/Panel"}})["ok"].get<bool>());
    } else {
      p.send({{"cmd", "back"}});
    }
    p.wait(0.6);
    EXPECT_EQ(p.state()["dialogs"], json::array()) << "the panel closed";
    ++levelsChecked;
  }
  EXPECT_EQ(levelsChecked, 10);
  EXPECT_EQ(p.quit(), 0);
}

// A compound word is spelled letter by letter on the wheel and the board, and
// the meaning panel writes it as a reader expects: قهوه‌ای, not قهوهای.
TEST(EverydayWords, TheMeaningPanelWritesACompoundWithItsZwnj) {
  const auto forms = json::parse(readFile(assetDir() / "levels/display_forms.json"));
  ASSERT_EQ(shownAs(forms, "قهوهای"), "قهوه‌ای");
  int number = 0;
  for (int n = 1; n <= 420 && number == 0; ++n) {
    const auto level = e2e::readLevelFile(n);
    if (std::find(level.answers.begin(), level.answers.end(), "قهوهای") != level.answers.end()) {
      number = n;
    }
  }
  ASSERT_GT(number, 0) << "no level asks for قهوهای";
  WordsPlayer p;
  ASSERT_TRUE(p.send({{"cmd", "open_level"}, {"level", number}})["ok"].get<bool>());
  p.wait(3.0);
  ASSERT_TRUE(p.send({{"cmd", "spell"}, {"word", "قهوهای"}})["ok"].get<bool>());
  p.wait(1.0);
  json s = p.state();
  const std::string path = WordsPlayer::buttonPath(s, "قهوهای");
  ASSERT_FALSE(path.empty()) << "the found row is a button";
  ASSERT_TRUE(p.send({{"cmd", "press"}, {"node", path}})["ok"].get<bool>());
  p.wait(0.5);
  s = p.state();
  ASSERT_EQ(s["dialogs"], json::array({"meaningWord"})) << s["dialogs"].dump();
  EXPECT_EQ(s["meaning"]["word"], "قهوه‌ای");
  const std::string tree = p.send({{"cmd", "tree"}}).dump();
  EXPECT_NE(tree.find("\"text\":\"قهوه‌ای\""), std::string::npos) << "the panel's title";
  EXPECT_EQ(p.quit(), 0);
}

TEST(EverydayWords, AnEmptyRowOpensNoPanel) {
  WordsPlayer p;
  const e2e::LevelFile level = e2e::readLevelFile(60);
  ASSERT_TRUE(p.send({{"cmd", "open_level"}, {"level", level.number}})["ok"].get<bool>());
  p.wait(1.0);
  json s = p.state();
  ASSERT_FALSE(s["board"][0]["found"].get<bool>());
  // Tapping where the hidden row sits does nothing.
  const std::string path = WordsPlayer::buttonPath(s, level.answers.front());
  // A hidden row may have no button with this label, and then there is nothing to press. The
  // answer to the press is not checked, because a refusal is as good as a press without effect;
  // what counts is that no dialog is up.
  if (!path.empty()) {
    p.send({{"cmd", "press"}, {"node", path}});
    p.wait(0.4);
  }
  EXPECT_EQ(p.state()["dialogs"], json::array());
  EXPECT_EQ(p.quit(), 0);
}

}  // namespace
