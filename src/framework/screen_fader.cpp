/*
 * Covers a scene change by darkening the screen, loading the scene and clearing again. GotoScene
 * starts FadeOut, whose timed routine loads the scene; the scene-loaded listener then starts
 * FadeIn, plus holdForPictures, which may freeze that fade. The animator moves the alpha while
 * fade_routine_ separately times the callbacks and the release of touches, so the two have to be
 * started and paused together.
 */
#include "framework/screen_fader.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/animator.hpp"
#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/ui/image.hpp"

namespace quillo {
namespace {

void setFaderAlpha(engine::Node& n, float v) {
  if (auto* img = n.getComponent<engine::Image>()) {
    // Clamping keeps the cast within 0 to 255, and adding 0.5 rounds to the nearest step: 0.5
    // gives 127.5 + 0.5 = 128.
    img->color.a = static_cast<unsigned char>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
  }
}

}  // namespace

const engine::AnimatorController& ScreenFaderMainScene::Controller() {
  static const engine::AnimatorController controller = [] {
    auto out = std::make_shared<engine::AnimationClip>("ScreenFader_FadeOut");
    out->track("", setFaderAlpha).key(0.0, 0.f, engine::Ease::InOutSine).key(DURATION, 1.f);
    auto in = std::make_shared<engine::AnimationClip>("ScreenFader_FadeIn");
    in->track("", setFaderAlpha).key(0.0, 1.f, engine::Ease::InOutSine).key(DURATION, 0.f);
    auto idle = std::make_shared<engine::AnimationClip>("ScreenFader_Idle");
    idle->track("", setFaderAlpha).key(0.0, 0.f);
    engine::AnimatorController c;
    c.state("ScreenFader_Idle", idle)
        .state(kOutState, out)
        .state("ScreenFader_In", in)
        .transition("", kOutState, kFadeOutTrigger)
        .transition("", "ScreenFader_In", kFadeInTrigger)
        .exitTransition("ScreenFader_In", "ScreenFader_Idle")
        .defaultState("ScreenFader_Idle");
    return c;
  }();
  return controller;
}

void ScreenFaderMainScene::awake() {
  // The first fader to wake keeps the instance; a later one does not replace it.
  if (!instance) {
    instance = this;
  }
  if (!fader) {
    fader = node().getComponent<engine::Image>();
  }
  if (!anim) {
    anim = node().getComponent<engine::Animator>();
  }
  if (fader) {
    fader->raycastEnabled = false;
  }
  // The listener may outlive this fader, so it holds a weak handle and does nothing once alive_ is
  // false or freed, instead of using a dangling this.
  std::weak_ptr<bool> alive = alive_;
  engine::App::get().scenes().addSceneLoadedListener([this, alive](engine::Scene&) {
    if (auto a = alive.lock(); a && *a) {
      onSceneLoaded();
    }
  });
}

void ScreenFaderMainScene::onDestroy() {
  *alive_ = false;
  if (instance == this) {
    instance = nullptr;
  }
}

bool ScreenFaderMainScene::IsCatchingTouches() const {
  return fader && fader->raycastEnabled;
}

void ScreenFaderMainScene::FadeOut(std::function<void()> onComplete) {
  // Ends a hold left over from the previous scene. That hold may have set the animator's speed to
  // 0, so the speed is restored below; otherwise this fade-out would stand still.
  stopRoutine(hold_routine_);
  engine::App::get().resources().setScreenCovered(false);
  if (anim) {
    anim->setSpeed(1.0);
  }
  // A second fade-out while dark would restart the clip from clear.
  if (anim && !anim->isInState(kOutState)) {
    anim->setTrigger(kFadeOutTrigger);
  }
  if (fader) {
    fader->raycastEnabled = true;
  }
  // Drops the pending timer together with its callback: of two GotoScene calls 0.1 s apart, only
  // the second loads its scene, a full DURATION after its own call.
  stopRoutine(fade_routine_);
  fade_routine_ = startRoutine(after(DURATION, std::move(onComplete)));
}

void ScreenFaderMainScene::FadeIn(std::function<void()> onComplete) {
  if (anim && !anim->isInState("ScreenFader_In")) {
    anim->setTrigger(kFadeInTrigger);
  }
  if (const engine::Scene* s = engine::App::get().scenes().activeScene()) {
    active_scene_ = s->name();
  }
  stopRoutine(fade_routine_);
  // Touches stay blocked until DURATION has passed, and are released before the callback runs.
  fade_routine_ = startRoutine(after(DURATION, [this, cb = std::move(onComplete)] {
    if (fader) {
      fader->raycastEnabled = false;
    }
    if (cb) {
      cb();
    }
  }));
}

void ScreenFaderMainScene::GotoScene(int sceneIndex) {
  FadeOut([sceneIndex] { engine::App::get().scenes().loadScene(sceneIndex); });
}

void ScreenFaderMainScene::onSceneLoaded() {
  if (anim && anim->isInState(kOutState)) {
    engine::App::get().resources().setScreenCovered(true);
    // FadeIn starts its normal timer here; holdForPictures cancels it only when there are pictures
    // to wait for.
    FadeIn(nullptr);
    stopRoutine(hold_routine_);
    hold_routine_ = startRoutine(holdForPictures());
  }
}

engine::Routine ScreenFaderMainScene::holdForPictures() {
  // The new scene's first frame sends its large pictures to the worker. While
  // they are made the fade stands still, dark (half a second at most), so the
  // scene comes in whole and no frame waits on a raster.
  co_await engine::endOfFrame();  // after the new scene's first draw
  engine::App& app = engine::App::get();
  app.resources().setScreenCovered(false);
  // Nothing to wait for, so the fade already begun goes on with its own timer.
  if (app.resources().pendingPrefetches() == 0 || !anim) {
    co_return;
  }
  // The clip freezes near its dark start and the timer stops with it; left running, the timer
  // would release touches while the screen is still dark.
  anim->setSpeed(0.0);
  stopRoutine(fade_routine_);
  // A deadline in unscaled time: a hold that begins at 12.0 s ends by about 12.5 s even if
  // pictures are still pending.
  const double until = app.time().unscaledTime + kHoldForPictures;
  co_await engine::waitUntil([a = &app, until] {
    return a->resources().pendingPrefetches() == 0 || a->time().unscaledTime >= until;
  });
  anim->setSpeed(1.0);
  // Times a full DURATION again for the resumed clip. The stopped timer's callback is not carried
  // over; onSceneLoaded passed none.
  fade_routine_ = startRoutine(after(DURATION, [this] {
    if (fader) {
      fader->raycastEnabled = false;
    }
  }));
}

// fn is taken by value so that the coroutine owns it across the wait; a reference could dangle
// once the caller has moved on.
engine::Routine ScreenFaderMainScene::after(double delay_sec, std::function<void()> fn) {
  // Real time: the fade must finish even while the game stands at time scale 0.
  co_await engine::waitRealSeconds(delay_sec);
  if (fn) {
    fn();
  }
}

}  // namespace quillo
