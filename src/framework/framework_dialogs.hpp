#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "framework/dialog.hpp"

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace quillo {

// The pause dialog of the puzzle: continue, back to the map, how to play,
// the quit prompt, quit. The puzzle stores its stars before it opens this.
class PauseDialog : public Dialog {
 public:
  void OnContinue();
  void OnMenu();
  void OnHowToPlay();
  // Quits the game; the scene's quit handlers save what is open (the stars).
  void OnQuit();
};

// Sound and music switches and links to the other small dialogs.
class SettingsDialog : public Dialog {};

// The rating question: yes opens the store page and records the rating.
class RateDialog : public YesNoDialog {
 public:
  void OnYesClick() override;
};

// A yes/no question whose yes quits the game.
class QuitGameDialog : public YesNoDialog {
 public:
  void OnYesClick() override;
};

// The quit prompt; it would also show a promoted app of the maker, which this
// build has none of.
class PromoteQuitDialog : public QuitGameDialog {};

class AboutDialog : public Dialog {};

// Shown when the internet is needed and missing; sounds the alert each time
// it appears.
class NetworkError : public Dialog {
 public:
  void ClosePanel() { Close(); }
  void onEnable() override;
};

class LevelLockedDialog : public Dialog {
 public:
  void ClosePanel() { Close(); }
};

// A newer version is out: update opens the game's market page, later closes.
class UpdateDialog : public Dialog {
 public:
  void UpdateNow();
  void CloseButton();
};

class RewardedUpdateDialog : public Dialog {
 public:
  void Claim() { Close(); }
};

class DataSavedDialog : public Dialog {
 public:
  void ClosePanel() { Close(); }
};

// A dialog of tabs: one content page and one button per tab.
class TabDialog : public Dialog {
 public:
  std::vector<engine::Button*> tabButtons;
  std::vector<engine::Node*> tabContents;
  std::vector<engine::Node*> tabNameObjects;
  std::string tabName;
  int currentTab = 0;

  // Plays the click and makes the tab current.
  void TabChanged(int index);
  // The same, unless the tab is current already.
  void SetCurrentTab(int index);

  virtual void TabVisible(int /*index*/) {}
  virtual void TabSelected(int index);
  virtual void TabUnselected(int index);

  void start() override;

 private:
  void apply();
};

// How to play: a page per part of the game.
class HowToPlayDialog : public TabDialog {};

// Asks for a rating, 0.3 s later, unless the player has rated.
class ShowRateDialog : public engine::Component {
 public:
  static constexpr double kDelaySec = 0.3;
  void Show();
};

// Shows the promotion pop-up, 0.6 s later, when the promotion list has one.
class ShowPromoteDialog : public engine::Component {
 public:
  static constexpr double kDelaySec = 0.6;
  void Show();
};

// Registers the templates of the dialogs above under their types.
void registerFrameworkDialogTemplates();

}  // namespace quillo
