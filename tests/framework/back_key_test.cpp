/*
 * Drives whole scenes with the back key and checks who takes each press: the top dialog if it
 * closes on the key, otherwise the scene's own rule or an escape controller. The results are read
 * from the scene index, the stack of dialog names and the app's quit request. Presses and scene
 * changes take effect over some frames, so a wait follows each step before anything is checked.
 * Two further tests cover the replay button's question and the promotion list that decides whether
 * the intro offers a quit prompt.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/text.hpp"
#include "framework/escape_controller.hpp"
#include "framework/promote_controller.hpp"
#include "framework/scene_buttons.hpp"
#include "framework/scene_loading.hpp"
#include "framework_fixture.hpp"

namespace {

using quillo::DialogShow;
using quillo::DialogType;

// The fields down to promote_quit set a case up; the rest describe the state after a single press.
struct BackCase {
  const char* what;
  int scene;
  std::vector<DialogType> open;  // dialogs shown first
  bool promote_quit = false;     // the promotion list offers a quit prompt
  // After one press:
  int scene_after;
  // Names from the bottom of the stack to the top, so with Pause and HowtoPlay open one press
  // leaves Pause.
  std::vector<std::string> dialogs_after;
  bool quits = false;
};

class BackKeyTest : public frameworktest::FrameworkTest {};

TEST_F(BackKeyTest, OnePressPerSceneAndDialog) {
  using V = std::vector<std::string>;
  const int intro = quillo::kIntroScene, map = quillo::kLevelMapScene, main = quillo::kMainScene,
            lexora = quillo::kLexoraScene, exam = quillo::kExamScene;
  const BackCase cases[] = {
      {"intro, nothing up: quits", intro, {}, false, intro, V{}, true},
      {"intro with a promoted app: the quit prompt", intro, {}, true, intro, V{"PromoteQuit"}},
      {"intro with settings up: settings close", intro, {DialogType::Settings}, false, intro, V{}},
      {"map, nothing up: asks about the intro", map, {}, false, map, V{"YesNo"}},
      {"map with the question up: it closes", map, {DialogType::YesNo}, false, map, V{}},
      {"puzzle, nothing up: pause", main, {}, false, main, V{"Pause"}},
      {"puzzle with pause up: pause closes", main, {DialogType::Pause}, false, main, V{}},
      {"puzzle, two stacked: the top closes",
       main,
       {DialogType::Pause, DialogType::HowtoPlay},
       false,
       main,
       V{"Pause"}},
      {"word-stack scene: back to the intro", lexora, {}, false, intro, V{}},
      {"word-stack scene with a dialog: only the dialog",
       lexora,
       {DialogType::aboutUs},
       false,
       lexora,
       V{}},
      {"exam: back to the word-stack scene", exam, {}, false, lexora, V{}},
  };
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh app for each case, because a quit request or an open dialog would otherwise carry
    // over into the next one.
    restart();
    // Written after the restart and before the scene starts, and in every case, so that no
    // promotion is left from the one before.
    data_->settings().plain().setString(quillo::PromoteController::kKey,
                                        c.promote_quit ? R"([{"type":"QuitDialog"}])" : "");
    start(c.scene);
    wait(1.0);
    for (DialogType t : c.open) {
      // STACK keeps the earlier dialog underneath, which the case with two dialogs depends on. The
      // wait lets each one come up before the next is shown.
      dialogs().ShowDialog(t, DialogShow::STACK);
      wait(0.4);
    }
    back();
    wait(1.0);
    EXPECT_EQ(sceneIndex(), c.scene_after);
    EXPECT_EQ(stack(), c.dialogs_after);
    EXPECT_EQ(app_->quitRequested(), c.quits);
  }
}

TEST_F(BackKeyTest, MapQuestionYesGoesBackToTheIntro) {
  start(quillo::kLevelMapScene);
  wait(0.5);
  back();
  wait(0.4);
  // The key alone does not leave the map; it is the Yes button that loads the intro.
  ASSERT_EQ(stack(), std::vector<std::string>{"YesNo"});
  press("YesNoDialog/Panel/Yes");
  wait(0.8);
  EXPECT_EQ(sceneIndex(), quillo::kIntroScene);
  EXPECT_TRUE(stack().empty());
}

TEST_F(BackKeyTest, EscapeControllerShowsItsDialogWhateverIsUp) {
  start(quillo::kLexoraScene);
  // Stop the scene's own back rule from leaving.
  node("Canvas/Intro")->getComponent<quillo::ButtonGotoScene>()->useKeyCode = false;
  // The controller sits on a node of its own and opens Settings in place of whatever dialog is up.
  scene().root().addChild("Escape").addComponent<quillo::EscapeController>(
      DialogType::Settings, DialogShow::REPLACE_CURRENT);
  wait(0.3);
  back();
  wait(0.4);
  EXPECT_EQ(stack(), std::vector<std::string>{"Settings"});
  // A dialog that closes on the key takes the press first.
  back();
  // Settings closes on this press, and the controller must not act on the same press, or the
  // dialog would be back at once and the stack not empty.
  wait(0.4);
  EXPECT_TRUE(stack().empty());
  // One that does not: the controller's dialog replaces it.
  dialogs().ShowDialog(DialogType::aboutUs, DialogShow::REPLACE_CURRENT);
  // With this off, the dialog lets the key pass. The controller then gets the press and swaps
  // aboutUs for Settings instead of stacking on top of it.
  dialogs().current->enableEscape = false;
  wait(0.4);
  back();
  wait(0.4);
  EXPECT_EQ(stack(), std::vector<std::string>{"Settings"});
}

TEST_F(BackKeyTest, ReplayAsksFirstWhenToldTo) {
  start(quillo::kLexoraScene);
  auto& button = scene().root().addChild("Replay");
  button.addComponent<engine::Button>();
  auto& replay = button.addComponent<quillo::ButtonReplay>();
  replay.showConfirmDialog = true;
  // Without the fade the scene loads at once, so two frames are enough after the press on Yes.
  replay.useScreenFader = false;
  // A replay loads the same scene, so the scene index cannot show it. The count of entries can: it
  // has to go up by exactly one.
  int entries = quillo::CUtils::GetNumofEnterScene("Lexora");
  press("Replay");
  wait(0.4);
  ASSERT_EQ(stack(), std::vector<std::string>{"YesNo"});
  EXPECT_EQ(dialogs().current->message()->logicalText(), "Do you want to replay the game ?");
  press("YesNoDialog/Panel/Yes");
  frames(2);
  EXPECT_EQ(quillo::CUtils::GetNumofEnterScene("Lexora"), entries + 1) << "the scene loaded again";
  EXPECT_TRUE(stack().empty());
}

TEST_F(BackKeyTest, PromotionListThatIsDamagedReadsEmpty) {
  struct Case {
    const char* text;
    bool quit_entry;
  };
  // The list has to be an array: a lone object with the right type does not count. In the fourth
  // case the first entry has no type, and the search goes on to the second.
  for (const Case& c :
       {Case{"", false}, Case{"not json", false}, Case{R"({"type":"QuitDialog"})", false},
        Case{R"([{"name":"x"},{"type":"QuitDialog"}])", true},
        Case{R"([{"type":"PopupDialog"}])", false}}) {
    SCOPED_TRACE(c.text);
    data_->settings().plain().setString(quillo::PromoteController::kKey, c.text);
    // No scene is started here. The setting changes on each round, so HasEntry() has to read it on
    // every call and not keep an earlier list.
    EXPECT_EQ(quillo::PromoteController::HasEntry("QuitDialog"), c.quit_entry);
  }
}

}  // namespace
