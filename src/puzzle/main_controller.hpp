#pragma once

#include <vector>

#include "engine/component.hpp"
#include "levels/game_level.hpp"
#include "platform/obscured.hpp"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace quillo {

class Pan;
class WordRegion;

// The puzzle scene's controller: when the scene starts it loads the level that
// GameState names and hands it to the wheel, the board and the extra-word
// logic, shows the level number, and later opens the level-complete dialog
// once the board is full. A level that cannot be loaded sends the player back
// to the map without touching any stored data.
class MainController : public engine::Component {
 public:
  static inline MainController* instance = nullptr;
  static constexpr double kIntroDelaySec = 0.75;
  static constexpr double kWinDialogDelaySec = 2.0;

  engine::Text* levelNumText = nullptr;
  int lettersNumber = 0;
  platform::ObscuredInt world{0};
  platform::ObscuredInt subWorld{0};
  platform::ObscuredInt level{0};
  platform::ObscuredBool isGameComplete{false};
  GameLevel gameLevel;
  bool levelLoaded = false;
  bool isDraggedStart = false;
  std::vector<engine::Node*> activedImageLetters;
  // The level's intro panel, if the scene has one.
  engine::Node* introOverlay = nullptr;

  // Set by the scene.
  Pan* pan = nullptr;
  WordRegion* wordRegion = nullptr;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

  // Loads and shows the current level; false when it could not be loaded.
  bool StartLevel();
  // Called by the board when every board word is shown.
  void OnComplete();

  // Returns the level label's text for a 0-based level index.
  static std::string LevelLabel(int levelIndex);
};

}  // namespace quillo
