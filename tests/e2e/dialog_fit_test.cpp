// Every dialog the game has, opened as the game would in the scenes that show
// it, at each text size the settings offer: every body text (the wrapped
// ones) fits its box at every size, and every other text that fits at the
// normal size still fits at the larger ones.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver_session.hpp"
#include "game_state.hpp"

namespace {

using nlohmann::json;

struct FitSeen {
  bool fits = true;
  bool wraps = false;
  int size = 0;
  std::string text;
};
using FitMap = std::map<std::string, FitSeen>;

// The dialogs standing on a tree's scene root: a node with a shade and a panel.
std::vector<json> fitDialogRoots(const json& tree) {
  std::vector<json> out;
  if (!tree.contains("scene") || !tree["scene"].contains("children")) {
    return out;
  }
  for (const json& n : tree["scene"]["children"]) {
    if (!n.value("active", false) || !n.contains("children")) {
      continue;
    }
    bool shade = false;
    bool panel = false;
    for (const json& c : n["children"]) {
      shade = shade || c.value("name", "") == "Shade";
      panel = panel || c.value("name", "") == "Panel";
    }
    if (shade && panel) {
      out.push_back(n);
    }
  }
  return out;
}

void fitCollect(const json& n, const std::string& path, FitMap& out) {
  if (!n.value("active", false)) {
    return;
  }
  const std::string here = path.empty() ? n.value("name", "") : path + "/" + n.value("name", "");
  if (n.contains("fits")) {
    out[here] = {n["fits"].get<bool>(), n.value("wraps", false), n.value("font_size", 0),
                 n.value("text", "")};
  }
  if (n.contains("children")) {
    for (const json& c : n["children"]) {
      fitCollect(c, here, out);
    }
  }
}

// Opens each dialog type the scene can show (once over the scenes) and
// records its texts.
void fitCheckScene(e2e::DriverSession& game, std::set<int>& seen, FitMap& out) {
  for (int type = 0; type < 64; ++type) {
    if (seen.count(type) != 0) {
      continue;
    }
    const json shown =
        game.send({{"cmd", "show_dialog"}, {"type", type}, {"option", "REPLACE_CURRENT"}});
    if (!shown.is_object() || !shown.value("ok", false)) {
      continue;
    }
    // Laid out as it shows; the show animation only scales the panel.
    game.send({{"cmd", "frames"}, {"n", 3}});
    for (const json& d : fitDialogRoots(game.send({{"cmd", "tree"}}))) {
      seen.insert(type);
      fitCollect(d, "", out);
    }
  }
  // Whatever the last one opened goes away before the scene changes.
  for (int i = 0; i < 4 && !e2e::dialogs(game.send({{"cmd", "state"}})).empty(); ++i) {
    game.send({{"cmd", "back"}});
    game.send({{"cmd", "wait"}, {"seconds", 0.4}});
  }
}

FitMap fitEveryDialog(const std::filesystem::path& dir, int steps) {
  e2e::DriverSession game({}, dir);
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  if (steps > 0) {
    // One step up in the settings, as a player would; it is kept for the next start.
    EXPECT_TRUE(e2e::press(game, "Canvas/Settings"));
    for (int i = 0; i < steps; ++i) {
      EXPECT_TRUE(e2e::press(game, "SettingsDialog/Panel/TextSizeRow/Switch"));
    }
    game.send({{"cmd", "back"}});
    game.send({{"cmd", "wait"}, {"seconds", 0.4}});
  }
  std::set<int> seen;
  FitMap fits;
  fitCheckScene(game, seen, fits);
  game.send({{"cmd", "open_level"}, {"level", 1}});
  game.waitForState([](const json& s) { return s["scene"].value("name", "") == "Main"; }, 10.0);
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  fitCheckScene(game, seen, fits);
  EXPECT_GE(seen.size(), 25u) << "most dialogs were opened";
  EXPECT_EQ(game.quit(), 0);
  return fits;
}

TEST(DialogFit, EveryDialogsTextsFitTheirBoxesAtEveryTextSize) {
  const char* names[] = {"normal", "large", "largest"};
  std::vector<FitMap> sizes;
  for (int steps = 0; steps < 3; ++steps) {
    const auto dir = e2e::makeTempDir("dialog-fit");
    sizes.push_back(fitEveryDialog(dir, steps));
    std::filesystem::remove_all(dir);
  }
  ASSERT_GT(sizes[0].size(), 100u) << "the dialogs' texts were read";
  int grown = 0;
  for (int s = 0; s < 3; ++s) {
    for (const auto& [path, fit] : sizes[s]) {
      const auto normal = sizes[0].find(path);
      const bool held = normal == sizes[0].end() || normal->second.fits;
      if (fit.wraps || held) {
        EXPECT_TRUE(fit.fits) << names[s] << ": " << path << " «" << fit.text << "» at "
                              << fit.size;
      }
      if (s == 2 && normal != sizes[0].end() && fit.size > normal->second.size) {
        ++grown;
      }
    }
  }
  EXPECT_GT(grown, 40) << "the largest size shows";
}

}  // namespace
