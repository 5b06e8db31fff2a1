#pragma once

#include <array>
#include <memory>

#include "engine/node.hpp"
#include "framework/dialog.hpp"

namespace engine {
class Text;
}

namespace quillo {

// The level-complete dialog: records the completion and unlock at once, then
// counts out the coin prize (coins fly to the coin counter and land one by
// one), the level's extra words and its score with the three stars, and
// finally offers the play button back to the level map.
class WinDialog : public Dialog {
 public:
  // Flying coins' speed along their path, canvas units per second.
  static constexpr float kCoinSpeed = 1600.f;
  static constexpr double kCoinStepSec = 0.08;

  int numLevels = 0;
  bool isLastLevel = false;
  int subWorld = 0;
  int level = 0;
  int starCount = 0;
  int wheelLetters = 0;
  float levelReachedScore = 0.f;
  float levelTotalScore = 0.f;

  // The title band, which pops in after the panel.
  engine::Node* titleNode = nullptr;
  engine::Node* prize = nullptr;
  engine::Node* extraWords = nullptr;
  engine::Node* totalScore = nullptr;
  engine::Node* playButton = nullptr;
  // A video for kVideoPrize more coins, shown once the counts are done.
  engine::Node* videoBtn = nullptr;
  static constexpr int kVideoPrize = 15;
  void WatchVideo();
  engine::Node* claimTr = nullptr;
  engine::Node* coinLayer = nullptr;
  engine::Text* prizeText = nullptr;
  engine::Text* levelText = nullptr;
  engine::Text* levelFindedExtraWordNumber = nullptr;
  engine::Text* totalScoreText = nullptr;
  std::array<engine::Node*, 3> stars{};

  // Whether this completion paid the coin prize, and the coins landed so far.
  bool coinPrize = false;
  int coinsLanded = 0;
  bool sequenceDone = false;

  // The play button: back to the level map (once).
  void NextClick();
  void start() override;
  void onDestroy() override;

 private:
  void CheckUnlock();
  void ShowContinueAlone();
  void GoLevelMap();
  void SetStars(float score);
  engine::Routine LevelPrize();
  engine::Routine Counts();
  void FlyCoin(engine::Vec2 from, engine::Vec2 to);
  bool leaving_ = false;
};

// Builds the level-complete dialog's object.
std::unique_ptr<engine::Node> makeWinDialog();

}  // namespace quillo
