#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/component.hpp"
#include "framework/dialog.hpp"
#include "framework/dialog_type.hpp"
#include "player/game_state.hpp"

namespace engine {
class Image;
class Node;
class Scene;
class Text;
}  // namespace engine

namespace quillo {

class LevelMapLayout;

// One part of the map's story: Zuror's journey through one land, and the
// closing part once the book is full.
struct StoryPart {
  int number;       // 1..8; 1..7 is also the land (map part) it tells of
  int unlockLevel;  // the 1-based level that opens it (past the last level: the closing part)
  std::string_view title;
  std::array<std::string_view, 3> lines;
};

inline constexpr int kStoryLands = 7;
inline constexpr int kStoryPartCount = kStoryLands + 1;
inline constexpr int kLastLevel = LevelCounts::kLevelsInWorld0SubWorld0;

// The parts, in order: one per land, then the closing part.
const std::array<StoryPart, kStoryPartCount>& StoryParts();
// Build index of a part's story scene (4 … 10).
constexpr int StorySceneIndex(int story_number) {
  return 3 + story_number;
}

// A story button on the map: closed paper until the level before its level is
// completed, open paper after; an open one offers its level and its story.
class MapStoryController : public engine::Component {
 public:
  int onlockedStoryLevelNumber = 1;
  int storySceneNumber = 1;
  int lastLevelCompletedNumber = 0;
  int StarsCount = 0;
  engine::Node* paperCloesd = nullptr;
  engine::Node* paperOpened = nullptr;
  bool canClick = false;
  DialogType locklevel = DialogType::levelLocked;
  DialogShow dialogShow = DialogShow::DONT_SHOW_IF_OTHERS_SHOWING;
  engine::Text* levelTxt = nullptr;

  void onEnable() override;
  void ClickStoryButton();
  // The state as the button shows it once refreshed.
  bool refreshed() const { return refreshed_; }

 private:
  engine::Routine Refresh();
  bool refreshed_ = false;
};

// A story scene: the land's picture and Zuror's lines unfold along a time
// line; a touch brings the back button for a moment, and at the end the play
// button leads back to the map.
class StoryController : public engine::Component {
 public:
  // Length of the story's animation.
  double storyAnim_sec = 12.0;
  double time = 0.0;
  engine::Image* timeLineImg = nullptr;
  engine::Node* playBtn = nullptr;
  engine::Node* backBtn = nullptr;
  double hideButtonTime = 2.0;
  DialogType dialogType = DialogType::quitStory;
  DialogShow dialogShow = DialogShow::DONT_SHOW_IF_OTHERS_SHOWING;
  // Lines shown one after another over the story's length.
  std::array<engine::Node*, 3> lines{};
  engine::Node* picture = nullptr;

  void start() override;
  void update() override;
  void ShowPlayBtn();
  void PlayButton();
  void BackButton();
  bool finished() const { return finished_; }

 private:
  bool finished_ = false;
};

// Asks whether to leave the story for the map.
class QuitStoryDialog : public Dialog {
 public:
  void ClosePanel() { Close(); }
  void ReturnToMap();
};

// Builds the story scene of a part.
void buildStoryScene(engine::Scene& scene, int story_number);
std::unique_ptr<engine::Node> makeQuitStoryDialog();
// Adds a part's story button beside its level on the map's content.
void addMapStoryButton(engine::Node& content, const LevelMapLayout& layout, const StoryPart& part);

}  // namespace quillo
