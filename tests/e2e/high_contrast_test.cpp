// The high-contrast switch, played through the driver: tapped in the
// settings, it recolours the screen already up and every screen opened after,
// and each letter the driver's tree shows reads against what it is drawn on.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "dev_server_process.hpp"
#include "driver_session.hpp"
#include "exam/exam_palette.hpp"
#include "framework/contrast.hpp"
#include "framework/dialog_look.hpp"
#include "game_state.hpp"
#include "levelmap/map_palette.hpp"
#include "wordstack/wordstack_palette.hpp"

namespace {

namespace fs = std::filesystem;
using e2e::press;
using e2e::titleExamUrl;
using engine::Color;
using nlohmann::json;

// The node at a path of names under the tree's scene root (null when absent).
json nodeAt(const json& root, const std::string& path) {
  // The root's own name is no part of the path: "Canvas/Toast/Text" looks for Canvas among the
  // root's children, then Toast, then Text. The result is a copy, so it does not depend on the
  // tree staying alive.
  json n = root;
  std::stringstream parts(path);
  std::string name;
  while (std::getline(parts, name, '/')) {
    json next;
    if (n.contains("children")) {
      for (const json& c : n["children"]) {
        // The first of several siblings with the same name wins.
        if (c["name"] == name) {
          next = c;
          break;
        }
      }
    }
    if (next.is_null()) {
      // On this null contains() is false but value() throws, so check is_object() first where a
      // node may be absent.
      return json();
    }
    n = next;
  }
  return n;
}

// Every node named `name` under a node, depth first.
void nodesNamed(const json& n, const std::string& name, std::vector<json>& out) {
  // A match does not end the search: nodes of the same name further down are added too, after
  // their parent.
  if (n.value("name", "") == name) {
    out.push_back(n);
  }
  if (n.contains("children")) {
    for (const json& c : n["children"]) {
      nodesNamed(c, name, out);
    }
  }
}

Color colorOf(const json& n, const char* key) {
  // A node without the colour gives all zeros instead of throwing, so a missing colour shows up as
  // a failed comparison with an opaque one.
  if (!n.contains(key)) {
    return {0, 0, 0, 0};
  }
  const json c = n[key];
  return {c[0].get<unsigned char>(), c[1].get<unsigned char>(), c[2].get<unsigned char>(),
          c[3].get<unsigned char>()};
}

json sceneTree(e2e::DriverSession& game) {
  json t = game.send({{"cmd", "tree"}});
  return t.contains("scene") ? t["scene"] : json();
}

// Taps the switch in the settings dialog (opened over whatever is up) and closes it.
void flipContrast(e2e::DriverSession& game) {
  // A failed ASSERT leaves only this helper, not the test that called it; the test goes on with
  // the switch untouched.
  ASSERT_TRUE(game.send({{"cmd", "show_dialog"}, {"type", "Settings"}}).value("ok", false));
  game.send({{"cmd", "wait"}, {"seconds", 0.4}});
  press(game, "SettingsDialog/Panel/ContrastRow/Switch");
  // Back closes the dialog, so that later back keys act on the screen below it.
  game.send({{"cmd", "back"}});
  game.send({{"cmd", "wait"}, {"seconds", 0.4}});
}

// What the word-stack level shows, read from the tree.
struct StackLook {
  // The tint over the background picture, where four times 255 leaves the picture as it is.
  Color backdrop;
  std::string backdropSprite;
  // One colour for each node named Letter on the board, in tree order.
  std::vector<Color> letters;
  Color selectedLabel;
};

StackLook stackLook(e2e::DriverSession& game) {
  // Everything is read from one tree, so the values belong to the same moment.
  const json tree = sceneTree(game);
  StackLook look;
  const json background = nodeAt(tree, "Canvas/Background");
  look.backdrop = colorOf(background, "image_color");
  look.backdropSprite = background.value("sprite", "");
  std::vector<json> letters;
  nodesNamed(nodeAt(tree, "Canvas/Game/Board"), "Letter", letters);
  for (const json& l : letters) {
    look.letters.push_back(colorOf(l, "text_color"));
  }
  return look;
}

// Takes the look of a running level before and after the switch, then walks back out to the map to
// see that a screen opened later follows it as well.
TEST(HighContrast, TheWordStackFollowsTheSwitchWhileUpAndTheMapOpensInIt) {
  e2e::DriverSession game({"--no-render"});
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  press(game, "Canvas/WordStack");
  ASSERT_TRUE(game.send({{"cmd", "ws_level"}, {"level", 1}}).value("ok", false));
  game.waitForState([](const json& s) {
    // A missing making_board counts as true, so the wait does not end before the game says that
    // the board is finished.
    return s.contains("wordstack") && s["wordstack"].value("screen", "") == "game" &&
           !s["wordstack"].value("making_board", true);
  });
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});

  // The expected colours come from the game's own palettes, so changing a shade there does not
  // break this test.
  const auto& normal = quillo::wordstack::wordStackPalette(false);
  const auto& high = quillo::wordstack::wordStackPalette(true);
  const StackLook before = stackLook(game);
  // Without letters the colour loops below would pass without checking anything.
  ASSERT_FALSE(before.letters.empty()) << "the board shows its letters";
  EXPECT_EQ(before.backdropSprite, "art/bg_wordstack.svg");
  for (Color c : before.letters) {
    EXPECT_EQ(c, normal.tileLetter);
  }

  flipContrast(game);
  EXPECT_EQ(game.send({{"cmd", "state"}})["display"]["high_contrast"], true);
  const StackLook after = stackLook(game);
  // The switch may recolour the letters but not add or lose any.
  ASSERT_EQ(after.letters.size(), before.letters.size());
  EXPECT_EQ(after.backdropSprite, "art/bg_wordstack_dim.svg") << "the picture behind is dimmed";
  EXPECT_EQ(after.backdrop, (Color{255, 255, 255, 255})) << "and not tinted on top";
  for (Color c : after.letters) {
    EXPECT_EQ(c, high.tileLetter) << "the level already up follows the switch";
    // The tile's lightest face is its art's white; the letter reads far above AA there.
    EXPECT_GE(quillo::contrastRatio(c, {255, 253, 245, 255}), 7.0);
  }
  const json tree = sceneTree(game);
  const json toast_text = nodeAt(tree, "Canvas/Toast/Text");
  ASSERT_TRUE(toast_text.is_object());
  EXPECT_EQ(colorOf(toast_text, "text_color"), high.heading);
  EXPECT_EQ(colorOf(nodeAt(tree, "Canvas/Toast"), "image_color"), high.toastBox);

  // The map opens in high contrast: flat button faces, dimmed level nodes.
  game.send({{"cmd", "back"}});
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  game.send({{"cmd", "back"}});
  game.send({{"cmd", "wait"}, {"seconds", 1.0}});
  press(game, "Canvas/Play");
  const json s = game.waitForState([](const json& st) { return st.contains("map"); });
  ASSERT_TRUE(s.contains("map")) << s["scene"].dump();
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  const json map = sceneTree(game);
  const json play = nodeAt(map, "Canvas/PlayLevel");
  ASSERT_TRUE(play.is_object());
  EXPECT_FALSE(play.contains("sprite")) << "no art under the label in high contrast";
  // With no sprite on the button, its colour alone is the face, so it must equal the high-contrast
  // one.
  EXPECT_EQ(colorOf(play, "image_color"),
            quillo::look::buttonFace(quillo::look::ButtonStyle::Primary, true));
  EXPECT_EQ(nodeAt(map, "Canvas/Hud/TopBar/Settings").value("sprite", ""),
            "art/icon_settings_hc.svg")
      << "round buttons show their deep-faced copies";
  const json level1 = nodeAt(map, "Canvas/Map/Content/Levels/Level1");
  ASSERT_TRUE(level1.is_object());
  EXPECT_EQ(level1.value("sprite", ""), "art/map_node_current_hc.svg");
  EXPECT_EQ(colorOf(nodeAt(map, "Canvas/Map/Content/Levels/Level1/Number"), "text_color"),
            quillo::mapPalette(true).number);
  EXPECT_EQ(game.quit(), 0);
}

// Turns the switch on before the exam is opened, so this covers a screen built in high contrast
// rather than one recoloured while it is up.
TEST(HighContrast, TheExamOpensInHighContrast) {
  auto server_dir = e2e::makeTempDir("contrast-server");
  e2e::DevServerProcess server(server_dir);
  ASSERT_TRUE(server.up());
  e2e::DriverSession game({"--server", server.url(), "--no-render"});
  game.send({{"cmd", "wait"}, {"seconds", 0.5}});
  // Goes through the settings button that a player would tap, unlike flipContrast, which has the
  // driver open the dialog.
  press(game, "Canvas/Settings");
  press(game, "SettingsDialog/Panel/ContrastRow/Switch");
  game.send({{"cmd", "back"}});
  game.send({{"cmd", "wait"}, {"seconds", 0.4}});
  ASSERT_TRUE(game.send({{"cmd", "exam_open"}, {"url", titleExamUrl(server.url())}, {"number", 1}})
                  .value("ok", false));
  // Waits for the choices as well as the view, since the answer bars are read from the tree below.
  const json s = game.waitForState([](const json& st) {
    return st.contains("exam") && st["exam"].value("view", "") == "game" &&
           st["exam"].contains("choices");
  });
  ASSERT_EQ(s["exam"].value("view", ""), "game") << s["exam"].dump();

  const auto& p = quillo::exam::examPalette(true);
  const json tree = sceneTree(game);
  const json card = nodeAt(tree, "Canvas/Game/QuestionCard");
  ASSERT_TRUE(card.is_object());
  EXPECT_EQ(colorOf(card, "image_color"), p.card);
  const json question = nodeAt(tree, "Canvas/Game/QuestionCard/Question");
  EXPECT_EQ(colorOf(question, "text_color"), p.cardText);
  // Measured between the two colours the tree reports, not the palette's. 7:1 is the WCAG level
  // AAA ratio for normal text.
  EXPECT_GE(quillo::contrastRatio(colorOf(question, "text_color"), colorOf(card, "image_color")),
            7.0);
  std::vector<json> bars;
  // The answers may sit in any of these groups, depending on the question. All three are searched,
  // and one that is absent comes back as null and adds nothing.
  for (const char* group : {"Canvas/Game/ToF", "Canvas/Game/Answers", "Canvas/Game/ShortAnswers"}) {
    const json g = nodeAt(tree, group);
    if (g.contains("children")) {
      for (const json& c : g["children"]) {
        // Children without a picture are passed over, as they have no file name to check.
        if (c.contains("sprite")) {
          bars.push_back(c);
        }
      }
    }
  }
  // Guards the loop below, which would pass on an empty list.
  ASSERT_FALSE(bars.empty());
  for (const json& b : bars) {
    const std::string sprite = b["sprite"];
    EXPECT_NE(sprite.find("_hc.svg"), std::string::npos) << b["name"] << ": " << sprite;
  }
  EXPECT_EQ(game.quit(), 0);
  fs::remove_all(server_dir);
}

}  // namespace
