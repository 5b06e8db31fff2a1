#pragma once

#include "framework/my_button.hpp"
#include "framework/scene_table.hpp"

namespace quillo {

// Loads its scene on click.
class ButtonPlay : public MyButton {
 public:
  int gotoIndex = kLevelMapScene;
  bool useScreenFader = true;
  void OnButtonClick() override;
};

// Loads its scene on click or, with useKeyCode, on its key while no dialog is
// showing (kBackKey stands for the back key).
class ButtonGotoScene : public MyButton {
 public:
  static constexpr int kBackKey = 27;

  int sceneIndex = kIntroScene;
  bool useScreenFader = true;
  bool useKeyCode = false;
  int keyCode = kBackKey;

  void OnButtonClick() override;
  void lateUpdate() override;

 protected:
  void go();
};

// The same behaviour on an object that may have no button (a key handler).
class GotoScene : public ButtonGotoScene {};

// Reloads the active scene, after a yes/no question when showConfirmDialog is set.
class ButtonReplay : public MyButton {
 public:
  static constexpr const char* kConfirmText = "Do you want to replay the game ?";
  bool showConfirmDialog = false;
  bool useScreenFader = true;
  void OnButtonClick() override;
};

}  // namespace quillo
