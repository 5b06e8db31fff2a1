#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.hpp"

namespace engine {
class Animator;
class AnimatorController;
class Image;
}  // namespace engine

namespace quillo {

// The full-screen fade between scenes. It lives on the persistent service
// holder: GotoScene fades out (catching every touch, so nothing underneath can
// be tapped), loads the scene, and the next scene fades in if the fader ended
// faded out. A scene loaded without the fader does not fade in.
class ScreenFaderMainScene : public engine::Component {
 public:
  static constexpr double DURATION = 0.3;
  // Longest the dark holds for the new scene's large pictures.
  static constexpr double kHoldForPictures = 0.5;
  static constexpr const char* kFadeOutTrigger = "fade_out";
  static constexpr const char* kFadeInTrigger = "fade_in";
  static constexpr const char* kOutState = "ScreenFader_Out";

  static inline ScreenFaderMainScene* instance = nullptr;

  // Both found on the fader's own node when it wakes, if not set.
  engine::Image* fader = nullptr;
  engine::Animator* anim = nullptr;

  void FadeOut(std::function<void()> onComplete);
  void FadeIn(std::function<void()> onComplete);
  // Fades out, then loads the scene at a build index.
  void GotoScene(int sceneIndex);

  // True while touches are caught (fading out, faded, or fading in).
  bool IsCatchingTouches() const;
  // The scene that was active when the last fade-in began.
  const std::string& activeSceneName() const { return active_scene_; }

  void awake() override;
  void onDestroy() override;

  // The fader's animator states and clips (shared by every fader).
  static const engine::AnimatorController& Controller();

 private:
  engine::Routine after(double delay_sec, std::function<void()> fn);
  void onSceneLoaded();
  engine::Routine holdForPictures();

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::string active_scene_;
  RoutineId fade_routine_ = 0;
  RoutineId hold_routine_ = 0;
};

}  // namespace quillo
