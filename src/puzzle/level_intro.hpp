#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/inspector.hpp"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace quillo {

// The panel shown just after a level starts: the level's number, its board
// and extra word counts and a picture; it then starts the level's tutorial.
class PreLevelInfo : public engine::Component {
 public:
  static constexpr double kShowSec = 2.4;

  engine::Text* wordsNum = nullptr;
  engine::Text* extraWordsNum = nullptr;
  engine::Text* levelNumber = nullptr;
  std::vector<engine::Node*> icons;
  // Length of the panel's appearance animation.
  double preloadSec = 0.5;

  // The three lines the panel shows.
  static std::string WordsLine(int boardWords);
  static std::string ExtraWordsLine(int extraWords);
  static std::string LevelLine(int levelIndex);

  void ShowHelpDialog();
  void onEnable() override;
  void onDisable() override;

  bool shownOnce() const { return shown_once_; }

 private:
  engine::Routine Run();
  bool shown_once_ = false;
};

// Makes the tutorial object of the levels that have one.
class TutorialController : public engine::Component {
 public:
  static inline TutorialController* instance = nullptr;
  // Builds tutorial object k under a parent.
  std::vector<std::function<engine::Node&(engine::Node& parent)>> tutorialsObjs;
  engine::Node* parent = nullptr;

  // Template index of a level's tutorial, if it has one.
  static std::optional<int> TemplateFor(int levelNumber);
  // Makes the level's tutorial object; false when it has none.
  bool TutorialsManager(int levelNumber);

  void awake() override;
  void onDestroy() override;

 private:
  engine::Inspector::Token token_;
  int shown_ = 0;
  friend class HandTutorialController;
};

// The first level's tutorial: a hand that traces the first word over the
// wheel, with the other buttons hidden, and then goes away by itself.
class HandTutorialController : public engine::Component {
 public:
  engine::Node* mainTutorial = nullptr;
  engine::Node* hand = nullptr;
  std::vector<engine::Node*> bg;  // bg and buttonsHolder: hidden while it runs
  // Length of one pass of the hand animation.
  double handAnimSec = 1.2;

  static inline bool running = false;
  // The letters the hand spells (the driver shows them).
  static inline std::string traced;
  void start() override;
  void onDestroy() override;

 private:
  engine::Routine Run();
  // The wheel slots that spell the level's first board word.
  std::vector<engine::Vec2> tracePath() const;
};

}  // namespace quillo
