#pragma once

#include "engine/component.hpp"
#include "framework/base_controller.hpp"

namespace engine {
class Button;
class Node;
class Scene;
}  // namespace engine

namespace quillo {

// The intro's loader: the play button goes to the map, the second button to
// the word-stack scene, both through the fader, with the loading indicator up
// while the fade runs.
class LevelLoader : public engine::Component {
 public:
  engine::Node* playButton = nullptr;
  engine::Node* wordStackButton = nullptr;
  engine::Node* inviteFriendsButton = nullptr;
  engine::Node* loadingIndicator = nullptr;
  engine::Node* effects = nullptr;

  // The play button.
  void ActivateScene();
  // The second button.
  void WordStack();

  void start() override;

 private:
  void leave(int scene_index);
};

// The first scene's own rules: the frame-rate cap, and the back key quits when nothing is showing
// (or offers the quit prompt when a promoted app waits for it).
class FirstSceneController : public engine::Component {
 public:
  static constexpr int kTargetFrameRate = 60;
  // Caps the game at 60 frames a second for the whole run.
  void awake() override;
  void lateUpdate() override;
};

// The intro's scene controller.
class HomeController : public BaseController {
 public:
  enum Button { PLAY = 0, FACEBOOK = 1 };
  // PLAY starts the puzzle; FACEBOOK only clicks.
  void OnClick(int index);
};

// Goes from the intro to the map.
class IntroController : public engine::Component {
 public:
  void GoToMapLevel();
};

// Builds scene 0, "Loading Intro".
void buildIntroScene(engine::Scene& scene);

}  // namespace quillo
