#include "engine/animator.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/node.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine_fixture.hpp"
#include "support/log_capture.hpp"

namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::AnimProperty;
using engine::Ease;

// Stands in for a CanvasGroup: the clip drives its alpha through a setter.
class Fade : public engine::Component {
 public:
  float alpha = 1.f;
};

// Both tracks carry the same two keys, so one clip checks a built-in property and a custom setter
// together. From 0 to 1 over 0.5 s, both read 0.5 at 0.25 s. The empty path means the animator's
// own node.
std::shared_ptr<AnimationClip> scaleClip(std::string name, float from, float to, double len) {
  auto clip = std::make_shared<AnimationClip>(std::move(name));
  clip->track("", AnimProperty::Scale).key(0.0, from).key(len, to);
  clip->track("",
              [](engine::Node& n, float a) {
                // Some tests put these clips on nodes without a Fade, such as "Other" and
                // "Scaled", so the setter has to allow for none.
                if (auto* f = n.getComponent<Fade>()) {
                  f->alpha = a;
                }
              })
      .key(0.0, from)
      .key(len, to);
  return clip;
}

// A dialog's animator: Idle, "show" plays Show and returns to Idle, "hide" plays Hide.
AnimatorController dialogController() {
  // Idle is named first and no defaultState is set, which makes it the starting state. Show has no
  // way out on "hide", a gap the waiting-trigger test depends on.
  AnimatorController c;
  c.state("Idle")
      .state("Show", scaleClip("DialogShow", 0.f, 1.f, 0.5))
      .state("Hide", scaleClip("DialogHide", 1.f, 0.f, 0.25))
      .transition("Idle", "Show", "show")
      .exitTransition("Show", "Idle")
      .transition("Idle", "Hide", "hide");
  return c;
}

class AnimatorTest : public enginetest::EngineTest {
 protected:
  // One eighth is exact in binary: two steps are half of the 0.5 s Show clip, and four steps
  // finish it.
  static constexpr double kStep = 0.125;

  // The nodes exist only after load, so the pointers are taken here and not in a constructor. The
  // Fade has to be on Dialog before a clip drives it.
  void SetUp() override {
    EngineTest::SetUp();
    load([](engine::Node& r) { r.addChild("Dialog").addChild("Panel"); });
    node_ = root().child("Dialog");
    fade_ = &node_->addComponent<Fade>();
  }
  // The listener is added after the component, and the starting state is not among the recorded
  // ones: entered_ begins with the first change.
  Animator& addAnimator(AnimatorController c) {
    auto& a = node_->addComponent<Animator>(std::move(c));
    a.addStateEnteredListener([this](const std::string& s) { entered_.push_back(s); });
    return a;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(kStep);
    }
  }

  engine::Node* node_ = nullptr;
  Fade* fade_ = nullptr;
  std::vector<std::string> entered_;
};

TEST_F(AnimatorTest, TriggerPlaysTheClipAndReturnsToIdle) {
  auto& anim = addAnimator(dialogController());
  EXPECT_TRUE(anim.isInState("Idle")) << "starts in the default state";
  anim.setTrigger("show");
  EXPECT_EQ(anim.currentStateName(), "Show") << "the trigger moves at once";
  EXPECT_FLOAT_EQ(node_->rect.localScale.x, 0.f) << "clip applied from its first frame";
  EXPECT_FALSE(anim.isTriggerSet("show")) << "consumed";
  steps(2);
  EXPECT_FLOAT_EQ(node_->rect.localScale.x, 0.5f);
  EXPECT_FLOAT_EQ(fade_->alpha, 0.5f) << "custom setter track";
  EXPECT_DOUBLE_EQ(anim.normalizedTime(), 0.5);
  // The total is now 0.5 s, the length of Show, so its exit transition fires. Idle has no clip to
  // overwrite the scale, which stays at 1.
  steps(2);
  EXPECT_TRUE(anim.isInState("Idle"));
  EXPECT_FLOAT_EQ(node_->rect.localScale.x, 1.f) << "the clip's last frame holds";
  EXPECT_EQ(entered_, (std::vector<std::string>{"Show", "Idle"}));
}

TEST_F(AnimatorTest, UnusedTriggerWaitsForAStateThatTakesIt) {
  auto& anim = addAnimator(dialogController());
  anim.setTrigger("show");
  anim.setTrigger("hide");  // Show has no "hide" transition
  EXPECT_TRUE(anim.isInState("Show"));
  EXPECT_TRUE(anim.isTriggerSet("hide"));
  // Four steps finish Show and bring back Idle, which takes the waiting "hide". Hide has no exit
  // transition, so the fifth step leaves it in place.
  steps(5);
  EXPECT_TRUE(anim.isInState("Hide")) << "taken as soon as Idle is back";

  auto& other = root().addChild("Other").addComponent<Animator>(dialogController());
  other.setTrigger("nothing-uses-this");
  other.setTrigger("hide");
  EXPECT_TRUE(other.isInState("Hide")) << "an unknown trigger does not block the others";
  other.resetTrigger("nothing-uses-this");
  EXPECT_FALSE(other.isTriggerSet("nothing-uses-this"));
}

// A name may be that of a state or of a clip. Zero stands both for a state without a clip and for
// an unknown name, so the length alone cannot tell them apart.
TEST_F(AnimatorTest, ClipLengthsByStateOrClipName) {
  auto& anim = addAnimator(dialogController());
  EXPECT_DOUBLE_EQ(anim.clipLength("Hide"), 0.25);
  EXPECT_DOUBLE_EQ(anim.clipLength("DialogShow"), 0.5);
  EXPECT_DOUBLE_EQ(anim.clipLength("Idle"), 0.0) << "a state without a clip";
  EXPECT_DOUBLE_EQ(anim.clipLength("Missing"), 0.0);
  ASSERT_NE(anim.clip("DialogHide"), nullptr);
  EXPECT_DOUBLE_EQ(anim.clip("DialogHide")->length(), 0.25);
}

TEST_F(AnimatorTest, UnscaledAnimatorRunsAtTimeScaleZero) {
  // The fader: any state goes out on "fade_out", and back in on "fade_in".
  auto fader = [] {
    AnimatorController c;
    // An empty source name in a transition means any state. ScreenFader_In comes first and is
    // therefore the default.
    c.state("ScreenFader_In", scaleClip("In", 1.f, 0.f, 0.25))
        .state("ScreenFader_Out", scaleClip("Out", 0.f, 1.f, 0.25))
        .transition("", "ScreenFader_Out", "fade_out")
        .transition("ScreenFader_Out", "ScreenFader_In", "fade_in");
    return c;
  };
  auto& real = addAnimator(fader());
  real.setUnscaledTime(true);
  auto& scaled = root().addChild("Scaled").addComponent<Animator>(fader());
  app_->time().timeScale = 0.0;
  real.setTrigger("fade_out");
  scaled.setTrigger("fade_out");
  // 0.375 s is longer than the 0.25 s clip, so the unscaled animator rests on its last frame while
  // the scaled one has not moved.
  steps(3);
  EXPECT_TRUE(real.isInState("ScreenFader_Out"));
  EXPECT_FLOAT_EQ(fade_->alpha, 1.f) << "faded out in real time";
  EXPECT_DOUBLE_EQ(scaled.stateTime(), 0.0) << "scaled time stands still";
  real.setTrigger("fade_in");
  EXPECT_TRUE(real.isInState("ScreenFader_In"));
  real.setTrigger("fade_in");
  EXPECT_TRUE(real.isTriggerSet("fade_in")) << "no fade_in out of ScreenFader_In";
}

TEST_F(AnimatorTest, ReEnablingStartsOverInTheDefaultState) {
  auto& anim = addAnimator(dialogController());
  anim.setTrigger("show");
  steps(1);
  node_->setActive(false);
  node_->setActive(true);
  EXPECT_TRUE(anim.isInState("Idle"));
  anim.setTrigger("show");
  EXPECT_TRUE(anim.isInState("Show")) << "shown again with a fresh trigger";

  // With this set, the same off and on leaves Show in place, with no new trigger.
  anim.setKeepStateOnDisable(true);
  node_->setActive(false);
  node_->setActive(true);
  EXPECT_TRUE(anim.isInState("Show"));
}

TEST_F(AnimatorTest, ExitTimeCarriesTheOverflowIntoTheNextState) {
  AnimatorController c;
  c.state("A", scaleClip("A", 0.f, 1.f, 0.25))
      .state("B", scaleClip("B", 2.f, 3.f, 0.25))
      .state("C")
      .exitTransition("A", "B")
      .exitTransition("B", "C")
      .defaultState("A");
  auto& anim = addAnimator(std::move(c));
  // One tick spans two states: A uses 0.25 s and the other 0.125 s goes to B. That is half of B's
  // clip, so the scale is halfway from 2 to 3.
  app_->tick(0.375);
  EXPECT_TRUE(anim.isInState("B"));
  EXPECT_DOUBLE_EQ(anim.stateTime(), 0.125);
  EXPECT_FLOAT_EQ(node_->rect.localScale.x, 2.5f);
  // B is now past its 0.25 s, and C has neither a clip nor a way out, so the rest of the tick ends
  // there.
  app_->tick(0.5);
  EXPECT_TRUE(anim.isInState("C"));
  EXPECT_EQ(entered_, (std::vector<std::string>{"B", "C"}));
}

TEST_F(AnimatorTest, LoopingClipWrapsAndFiresEventsEachLap) {
  auto spin = std::make_shared<AnimationClip>("Spin", true);
  spin->track("Panel", AnimProperty::Rotation).key(0.0, 0.f).key(0.5, 360.f);
  spin->event(0.25, "half").event(0.0, "lap");
  AnimatorController c;
  c.state("Spin", spin);
  auto& anim = addAnimator(std::move(c));
  std::vector<std::string> events;
  // Has to be added before play(), or the "lap" at time 0 would be missed.
  anim.addEventListener([&](const std::string& e) { events.push_back(e); });
  anim.play("Spin");  // events at time 0 fire on entry
  steps(1);
  EXPECT_FLOAT_EQ(node_->child("Panel")->rect.rotation, 90.f);
  steps(2);
  EXPECT_FLOAT_EQ(node_->child("Panel")->rect.rotation, 270.f);
  // Nine steps make 1.125 s, two laps of 0.5 s plus 0.125 s, so a quarter turn. The next "half" is
  // due at 1.25 s, which is why the list ends on "lap".
  steps(6);  // 1.125 s in all
  EXPECT_FLOAT_EQ(node_->child("Panel")->rect.rotation, 90.f) << "wrapped twice";
  EXPECT_EQ(events, (std::vector<std::string>{"lap", "half", "lap", "half", "lap"}));
  EXPECT_TRUE(anim.isInState("Spin"));
}

TEST_F(AnimatorTest, KeysEaseAndMissingTargetsAreSkipped) {
  engine::AnimationTrack track("", AnimProperty::PositionX);
  // Keys are added out of time order on purpose. An ease belongs to the stretch that starts at its
  // key: at 1.5 s, InQuad gives 0.25 of the way from 10 to 20, so 12.5. Times outside the keys
  // take the first or last value.
  track.key(1.0, 10.f, Ease::InQuad).key(0.0, 0.f, Ease::Linear).key(2.0, 20.f);
  struct Case {
    double t;
    float want;
  };
  const Case cases[] = {{-1.0, 0.f}, {0.5, 5.f}, {1.5, 12.5f}, {2.0, 20.f}, {9.0, 20.f}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(track.valueAt(c.t), c.want) << "t=" << c.t;
  }
  auto clip = std::make_shared<AnimationClip>("Gone");
  // The path leads to no node, so the track has nothing to write to, yet the state must still play
  // on.
  clip->track("No/Such/Node", AnimProperty::PositionY).key(0.0, 5.f).key(1.0, 6.f);
  AnimatorController c;
  c.state("Gone", clip);
  auto& anim = addAnimator(std::move(c));
  steps(3);
  EXPECT_TRUE(anim.isInState("Gone"));
}

TEST_F(AnimatorTest, AlphaTracksDriveGroupsAndGraphics) {
  auto& group = node_->addComponent<engine::CanvasGroup>();
  auto& image = node_->child("Panel")->addComponent<engine::Image>(engine::Color{10, 20, 30, 255});
  auto clip = std::make_shared<AnimationClip>("FadeOut");
  clip->track("", AnimProperty::GroupAlpha).key(0.0, 1.f).key(0.5, 0.f);
  clip->track("Panel", AnimProperty::Alpha).key(0.0, 1.f).key(0.5, 0.f);
  AnimatorController c;
  c.state("Shown").state("FadeOut", clip).transition("Shown", "FadeOut", "fade_out");
  auto& anim = addAnimator(std::move(c));
  anim.setTrigger("fade_out");
  steps(2);
  EXPECT_FLOAT_EQ(group.alpha, 0.5f);
  // The track runs from 0 to 1 but the colour holds 0 to 255: half of 255 is 127.5, rounded up to
  // 128.
  EXPECT_EQ(image.color.a, 128);
  EXPECT_EQ(image.color.r, 10) << "only alpha changes";
  steps(2);
  EXPECT_FLOAT_EQ(group.alpha, 0.f);
  EXPECT_EQ(image.color.a, 0);
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtAFraction) {
  auto& anim = addAnimator(dialogController());
  // The second argument is a fraction of the clip, not seconds: 0.5 of Show is 0.25 s. The pose is
  // applied at once, without a tick.
  anim.play("Show", 0.5);
  EXPECT_TRUE(anim.isInState("Show"));
  EXPECT_FLOAT_EQ(node_->rect.localScale.x, 0.5f);
  anim.play("NoSuchState");
  EXPECT_TRUE(anim.isInState("Show")) << "an unknown state changes nothing";
}

TEST_F(AnimatorTest, ListenersThatBounceBetweenStatesDoNotHang) {
  AnimatorController c;
  c.state("Ping").state("Pong").transition("", "Pong", "go").transition("", "Ping", "back");
  auto& anim = addAnimator(std::move(c));
  int entered = 0;
  anim.addStateEnteredListener([&](const std::string& s) {
    ++entered;
    anim.setTrigger(s == "Ping" ? "go" : "back");
  });
  testsupport::LogCapture log;
  anim.setTrigger("go");
  steps(2);
  // Sixteen changes at most for the trigger and for each of the two steps.
  EXPECT_GT(entered, 2) << "the listeners did bounce";
  EXPECT_LE(entered, 3 * 16) << "the per-step change limit holds";
  EXPECT_TRUE(anim.isInState("Ping") || anim.isInState("Pong"));
  const auto lines = log.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("state changes loop") != std::string::npos;
  })) << "the loop is logged";
}

}  // namespace
