/*
 * Drives the dialog controller inside a running app and checks which dialogs are stacked, visible
 * and current after each show, close, back press and scene change. make() takes a dialog from the
 * controller and hooks a Probe to its events, show() hands that dialog back with a show option,
 * and the tests compare the probe's counts with the controller's own stack. Time moves only when a
 * test runs frames, so what a check sees depends on how much frame time went before it. A probe
 * marked gone must not have its dialog pointer followed.
 */
#include "framework/dialog_controller.hpp"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animator.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_look.hpp"
#include "framework_fixture.hpp"
#include "support/log_capture.hpp"

namespace {

using quillo::Dialog;
using quillo::DialogShow;
using quillo::DialogType;

// The comma goes in only once out holds text, so Pause and Settings give "[Pause,Settings]" and an
// empty list gives "[]".
std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) {
    out += (out.empty() ? "" : ",") + s;
  }
  return "[" + out + "]";
}

// Dialogs made on the fly, watched: how often they opened and played "show",
// and whether they are gone.
class DialogTest : public frameworktest::FrameworkTest {
 protected:
  // The dialog pointer is not owned and keeps its value after the dialog is destroyed; gone tells
  // whether it may still be followed.
  struct Probe {
    Dialog* dialog = nullptr;
    std::string name;
    int opened = 0;
    int shows = 0;
    bool gone = false;
  };

  // The base call comes first because it creates the app that start() loads the scene into.
  void SetUp() override {
    FrameworkTest::SetUp();
    start(quillo::kLexoraScene);
  }

  // Hooks the listeners before the dialog is shown, so the first opening is counted too. They hold
  // the address of the new element in probes_, so that element has to outlive the dialog's events.
  Probe& make(DialogType type) {
    Probe& p = probes_.emplace_back();
    p.dialog = dialogs().GetDialog(type);
    EXPECT_NE(p.dialog, nullptr);
    p.name = std::string(quillo::dialogTypeName(type));
    Probe* pp = &p;
    p.dialog->onDialogOpened.Add([pp](Dialog&) { ++pp->opened; });
    p.dialog->onDialogCompleteClosed.Add([pp] { pp->gone = true; });
    // A dialog without an Animator leaves shows at 0.
    if (auto* a = p.dialog->node().getComponent<engine::Animator>()) {
      a->addStateEnteredListener([pp](const std::string& s) {
        // Each entry into the state counts, which lets a test tell a replayed show animation from
        // one that ran once.
        if (s == "Show") {
          ++pp->shows;
        }
      });
    }
    return p;
  }
  Probe& show(DialogType type, DialogShow option) {
    Probe& p = make(type);
    // A dropped dialog is destroyed before it ever woke, so it tells nobody.
    bool dropped = option == DialogShow::DONT_SHOW_IF_OTHERS_SHOWING && dialogs().current;
    dialogs().ShowDialog(p.dialog, option);
    // The "or" keeps a true that the close callback may already have set.
    p.gone = p.gone || dropped;
    frames(1);
    return p;
  }
  // Lets every show and hide animation run out.
  void settle() { wait(0.6); }

  // Names the controller's dialogs in its own order, bottom first, including those that are
  // stacked but hidden.
  std::vector<std::string> rawStack() {
    std::vector<std::string> out;
    for (const Dialog* d : dialogs().dialogs()) {
      out.emplace_back(quillo::dialogTypeName(d->dialogType));
    }
    return out;
  }
  // The word "none" takes the place of a null current, so a test can compare it like a name.
  std::string currentName() {
    return dialogs().current ? std::string(quillo::dialogTypeName(dialogs().current->dialogType))
                             : "none";
  }
  // Lists dialogs in the order make() created them, not in stack order, and knows only those made
  // through it.
  std::vector<std::string> visible() {
    std::vector<std::string> out;
    for (const Probe& p : probes_) {
      // gone is tested first, so the pointer of a finished dialog is not followed.
      if (!p.gone && p.dialog->node().activeInHierarchy()) {
        out.push_back(p.name);
      }
    }
    return out;
  }

  // A deque, because adding at its end leaves references to earlier elements valid. The listeners
  // and the tests hold such references, and a vector could move the probes as it grows.
  std::deque<Probe> probes_;
};

// One row: the starting state, the option aboutUs is shown with, and the expected stack, visible
// dialogs and current name, first with aboutUs requested and then after one close.
struct ShowCase {
  const char* what;
  int before;  // 0: nothing up; 1: Pause; 2: Pause hidden under a stacked Settings
  DialogShow option;
  std::vector<std::string> stack, visible;
  const char* current;
  // After the top dialog closes.
  std::vector<std::string> stack_after, visible_after;
  const char* current_after;
};

// Crosses the five options with the three starting states, 15 rows in all. For "stack over one",
// Pause is up first, stacking aboutUs gives the stack [Pause,aboutUs] with only aboutUs visible,
// and one close brings back [Pause], visible and current.
TEST_F(DialogTest, EveryShowOptionOverNoneOneAndTwoDialogs) {
  using V = std::vector<std::string>;
  const DialogShow kDont = DialogShow::DONT_SHOW_IF_OTHERS_SHOWING;
  const DialogShow kReplace = DialogShow::REPLACE_CURRENT;
  const DialogShow kStack = DialogShow::STACK;
  const DialogShow kPrev = DialogShow::SHOW_PREVIOUS;
  const DialogShow kOver = DialogShow::OVER_CURRENT;
  // With SHOW_PREVIOUS the current dialog is not in the stack: over Pause the stack stays [Pause]
  // while aboutUs is current, and closing aboutUs makes Pause current again.
  const ShowCase cases[] = {
      {"dont-show, none up", 0, kDont, V{"aboutUs"}, V{"aboutUs"}, "aboutUs", V{}, V{}, "none"},
      {"replace, none up", 0, kReplace, V{"aboutUs"}, V{"aboutUs"}, "aboutUs", V{}, V{}, "none"},
      {"stack, none up", 0, kStack, V{"aboutUs"}, V{"aboutUs"}, "aboutUs", V{}, V{}, "none"},
      {"show-previous, none up: not stacked", 0, kPrev, V{}, V{"aboutUs"}, "aboutUs", V{}, V{},
       "none"},
      {"over, none up", 0, kOver, V{"aboutUs"}, V{"aboutUs"}, "aboutUs", V{}, V{}, "none"},

      {"dont-show over one: dropped", 1, kDont, V{"Pause"}, V{"Pause"}, "Pause", V{}, V{}, "none"},
      {"replace one", 1, kReplace, V{"aboutUs"}, V{"aboutUs"}, "aboutUs", V{}, V{}, "none"},
      {"stack over one: it hides, comes back", 1, kStack, V{"Pause", "aboutUs"}, V{"aboutUs"},
       "aboutUs", V{"Pause"}, V{"Pause"}, "Pause"},
      {"show-previous over one", 1, kPrev, V{"Pause"}, V{"Pause", "aboutUs"}, "aboutUs", V{"Pause"},
       V{"Pause"}, "Pause"},
      {"over one: both up", 1, kOver, V{"Pause", "aboutUs"}, V{"Pause", "aboutUs"}, "aboutUs",
       V{"Pause"}, V{"Pause"}, "Pause"},

      {"dont-show over two", 2, kDont, V{"Pause", "Settings"}, V{"Settings"}, "Settings",
       V{"Pause"}, V{"Pause"}, "Pause"},
      {"replace the top of two: the hidden one comes back under the new one", 2, kReplace,
       V{"Pause", "aboutUs"}, V{"Pause", "aboutUs"}, "aboutUs", V{"Pause"}, V{"Pause"}, "Pause"},
      {"stack over two", 2, kStack, V{"Pause", "Settings", "aboutUs"}, V{"aboutUs"}, "aboutUs",
       V{"Pause", "Settings"}, V{"Settings"}, "Settings"},
      {"show-previous over two", 2, kPrev, V{"Pause", "Settings"}, V{"Settings", "aboutUs"},
       "aboutUs", V{"Pause", "Settings"}, V{"Settings"}, "Settings"},
      {"over two", 2, kOver, V{"Pause", "Settings", "aboutUs"}, V{"Settings", "aboutUs"}, "aboutUs",
       V{"Pause", "Settings"}, V{"Settings"}, "Settings"},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh scene per case; the old dialogs report their end to old probes.
    start(quillo::kLexoraScene);
    // Clearing has to follow start(), because listeners on the old scene's dialogs point into
    // probes_ and can still fire while that scene ends.
    probes_.clear();
    if (c.before >= 1) {
      show(DialogType::Pause, kReplace);
    }
    // A before of 2 passes this test and the one above, so Settings is stacked on a Pause that is
    // already up.
    if (c.before >= 2) {
      show(DialogType::Settings, kStack);
    }
    settle();
    Probe& added = show(DialogType::aboutUs, c.option);
    settle();
    EXPECT_EQ(join(rawStack()), join(c.stack));
    EXPECT_EQ(join(visible()), join(c.visible));
    EXPECT_EQ(currentName(), c.current);
    // With nothing up, kDont opens the dialog as usual, so only rows with an earlier dialog expect
    // a drop.
    if (c.option == kDont && c.before > 0) {
      EXPECT_EQ(added.opened, 0) << "a dropped dialog never opens";
    } else {
      EXPECT_EQ(added.opened, 1);
      EXPECT_EQ(added.shows, 1);
    }

    // Where aboutUs was dropped, this closes the dialog that was already up, so "dont-show over
    // one" ends with an empty stack.
    dialogs().CloseCurrentDialog();
    settle();
    EXPECT_EQ(join(rawStack()), join(c.stack_after)) << "after closing the top";
    EXPECT_EQ(join(visible()), join(c.visible_after)) << "after closing the top";
    EXPECT_EQ(currentName(), c.current_after) << "after closing the top";
    for (const Probe& p : probes_) {
      // Once the animations have run out, isShowing must agree with the node for each dialog that
      // still exists, hidden ones included.
      if (!p.gone) {
        EXPECT_EQ(p.dialog->isShowing, p.dialog->node().activeInHierarchy()) << p.name;
      }
    }
  }
}

// The dialog hidden under a stacked one is kept and shown again, not replaced by a new one: the
// counts on the same probe go from 1 to 2.
TEST_F(DialogTest, StackedDialogComesBackWithAFreshShow) {
  Probe& a = show(DialogType::Pause, DialogShow::REPLACE_CURRENT);
  settle();
  show(DialogType::Settings, DialogShow::STACK);
  settle();
  EXPECT_FALSE(a.dialog->isShowing);
  EXPECT_FALSE(a.dialog->node().activeSelf());
  dialogs().CloseCurrentDialog();
  // One frame is enough, since the checks look at the start of the new show and not at its end.
  frames(1);
  EXPECT_TRUE(a.dialog->isShowing);
  EXPECT_EQ(a.opened, 2) << "onDialogOpened runs again";
  EXPECT_EQ(a.shows, 2) << "the show animation plays again";
}

// opened goes to 2 with Pause and Settings, to 3 when Pause returns and to 4 with aboutUs. closed
// stays at 0 while a stacked dialog is left and moves to 1 when Pause closes.
TEST_F(DialogTest, ClosedCallbacksOfTheManager) {
  int opened = 0, closed = 0;
  dialogs().onDialogsOpened = [&] { ++opened; };
  dialogs().onDialogsClosed = [&] { ++closed; };

  show(DialogType::Pause, DialogShow::REPLACE_CURRENT);
  show(DialogType::Settings, DialogShow::STACK);
  EXPECT_EQ(opened, 2);
  dialogs().CloseCurrentDialog();
  frames(1);
  EXPECT_EQ(opened, 3) << "the dialog beneath is shown again";
  EXPECT_EQ(closed, 0);
  dialogs().CloseCurrentDialog();
  frames(1);
  EXPECT_EQ(closed, 1) << "the last stacked dialog closed";

  // A dialog the manager does not stack closes without a word to it.
  show(DialogType::aboutUs, DialogShow::SHOW_PREVIOUS);
  EXPECT_EQ(opened, 4);
  dialogs().CloseCurrentDialog();
  settle();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(opened, 4);
  EXPECT_FALSE(dialogs().IsDialogShowing()) << "once it is gone nothing is current";
}

// The closed event comes at once with the first Close(), and the second call adds none because the
// dialog is already hiding. The object outlives the event: it is still there 0.1 s later and gone
// after 0.3 s in all.
TEST_F(DialogTest, CloseIsIgnoredWhileHidingAndTheObjectGoesAfterTheClip) {
  Probe& a = show(DialogType::Pause, DialogShow::REPLACE_CURRENT);
  settle();
  int closed_events = 0;
  a.dialog->onDialogClosed.Add([&](Dialog&) { ++closed_events; });
  a.dialog->Close();
  a.dialog->Close();
  EXPECT_EQ(closed_events, 1);
  EXPECT_FALSE(a.gone) << "the hide animation plays first";
  wait(0.1);
  EXPECT_FALSE(a.gone);
  wait(0.2);
  EXPECT_TRUE(a.gone);
  EXPECT_FALSE(dialogs().IsDialogShowing());
}

// OVER_CURRENT leaves Pause up and in the stack while Settings becomes current, so Pause can raise
// its closed event without being the current dialog.
TEST_F(DialogTest, ALateClosedCallbackLeavesTheManagerAlone) {
  Probe& a = show(DialogType::Pause, DialogShow::REPLACE_CURRENT);
  settle();
  show(DialogType::Settings, DialogShow::OVER_CURRENT);
  // Pause is no longer current: its closed callback must not pop Settings.
  a.dialog->onDialogClosed.Raise(*a.dialog);
  EXPECT_EQ(currentName(), "Settings");
  EXPECT_EQ(join(rawStack()), "[Pause,Settings]");
}

// Covers two separate failures: a known type that has no template, and a number that matches no
// type. The capture is created before the calls, so it can record their lines.
TEST_F(DialogTest, MissingTemplateLogsAndShowsNothing) {
  testsupport::LogCapture log;
  dialogs().ShowDialog(DialogType::SpinWheel, DialogShow::REPLACE_CURRENT);
  dialogs().ShowDialog(40);
  frames(1);
  EXPECT_TRUE(log.contains("no template for the dialog SpinWheel (35)")) << join(log.lines());
  EXPECT_TRUE(log.contains("dialog type 40 does not exist"));
  EXPECT_FALSE(dialogs().IsDialogShowing());
}

TEST_F(DialogTest, BackKeyClosesOnlyTheTopDialogThatAllowsIt) {
  show(DialogType::Pause, DialogShow::REPLACE_CURRENT);
  Probe& top = show(DialogType::Settings, DialogShow::OVER_CURRENT);
  settle();
  back();
  EXPECT_FALSE(top.dialog->isShowing);
  EXPECT_EQ(currentName(), "Pause") << "one press, one dialog";
  // Lets Settings finish hiding, so the second press meets Pause alone.
  settle();

  dialogs().current->enableEscape = false;
  back();
  EXPECT_EQ(currentName(), "Pause") << "a dialog that does not allow it stays";
  EXPECT_EQ(sceneIndex(), quillo::kLexoraScene) << "and the scene did not take the press";
}

// A click handler takes effect without a frame: the callback has run and the controller reports no
// dialog right after the call. The settle() that follows lets the hide animation finish before the
// next dialog is shown.
TEST_F(DialogTest, YesNoAndOkDialogsRunTheirCallbacksAndClose) {
  int yes = 0, no = 0, ok = 0;
  auto* q = dialogs().ShowYesNoDialog(
      "عنوان", "پیام پرسش", [&] { ++yes; }, [&] { ++no; }, DialogShow::REPLACE_CURRENT);
  ASSERT_NE(q, nullptr);
  frames(1);
  ASSERT_NE(q->title(), nullptr);
  EXPECT_EQ(q->title()->logicalText(), "عنوان");
  EXPECT_EQ(q->message()->logicalText(), "پیام پرسش");
  EXPECT_NE(q->message()->text(), "پیام پرسش") << "the element shows the shaped text";
  settle();
  q->OnNoClick();
  EXPECT_EQ(no, 1);
  EXPECT_EQ(yes, 0);
  EXPECT_FALSE(dialogs().IsDialogShowing());
  settle();

  // The "no" callback is null here, and "yes" must work without it. The counter is still 0 from
  // the first dialog, so the 1 below comes from this click.
  auto* q2 = dialogs().ShowYesNoDialog(
      "", "دوباره؟", [&] { ++yes; }, nullptr, DialogShow::REPLACE_CURRENT);
  settle();
  q2->OnYesClick();
  EXPECT_EQ(yes, 1);
  settle();

  auto* o = dialogs().ShowOkDialog(
      "خبر", "انجام شد", [&] { ++ok; }, DialogShow::STACK);
  settle();
  o->OnOkClick();
  EXPECT_EQ(ok, 1);
  EXPECT_FALSE(dialogs().IsDialogShowing());
}

TEST_F(DialogTest, StatePublishesTheStackBottomFirst) {
  show(DialogType::Pause, DialogShow::REPLACE_CURRENT);
  show(DialogType::Settings, DialogShow::STACK);
  nlohmann::json state;
  engine::Inspector::shared().fillState(state);
  EXPECT_EQ(state["dialogs"], nlohmann::json::array({"Pause", "Settings"}));
  start(quillo::kIntroScene);
  nlohmann::json after;
  engine::Inspector::shared().fillState(after);
  // The key must hold an empty array; a missing key would read as null and fail the comparison.
  EXPECT_EQ(after["dialogs"], nlohmann::json::array()) << "a scene change takes every dialog";
}

TEST_F(DialogTest, HowToPlayShowsOnePageAtATime) {
  dialogs().ShowDialog(DialogType::HowtoPlay, DialogShow::REPLACE_CURRENT);
  wait(0.4);
  // Writes one digit per page, 1 for an active one, so "001" means that Page2 alone is on.
  auto pages = [this] {
    std::string out;
    for (int i = 0; i < 3; ++i) {
      out += node("HowToPlayDialog/Panel/Page" + std::to_string(i))->activeSelf() ? "1" : "0";
    }
    return out;
  };
  EXPECT_EQ(pages(), "100");
  press("HowToPlayDialog/Panel/Tab2");
  EXPECT_EQ(pages(), "001");
  press("HowToPlayDialog/Panel/Tab0");
  EXPECT_EQ(pages(), "100");
  press("HowToPlayDialog/Panel/Ok");
  wait(0.4);
  EXPECT_FALSE(dialogs().IsDialogShowing());
}

}  // namespace
