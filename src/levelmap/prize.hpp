#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "framework/dialog.hpp"

namespace engine {
class Image;
class Node;
class ParticleEmitter;
class Text;
}  // namespace engine

namespace quillo {

// Pays a one-time coin gift when the game runs a higher version than the one
// the player record last saw. Versions compare as their digits with the dots
// taken out ("1.10" is 110), so each newer build pays once; a version text
// with anything but digits and dots is never compared and pays nothing.
class UpdatePrizeController : public engine::Component {
 public:
  DialogType updatePrize = DialogType::updatePrize;
  DialogShow dialogShow = DialogShow::STACK;
  // The running version; the build's when empty.
  std::string runningVersion;

  static std::optional<long long> VersionNumber(std::string_view version);
  // Runs the check now; true when the prize was paid.
  bool Check();

  void start() override;

 private:
  engine::Routine FirstFrame();
};

// The update gift's dialog.
class UpdatePrizeDialog : public Dialog {
 public:
  engine::Text* amountText = nullptr;
  void start() override;
  void Claim();
};
std::unique_ptr<engine::Node> makeUpdatePrizeDialog();

// The extra-word prize bag: shows what a full bar pays and goes after its clip.
class PrizeBagController : public engine::Component {
 public:
  engine::Text* coinMount = nullptr;
  double animLength_sec = 1.0;
  static std::string LabelText();
  void onEnable() override;
};
// Builds the bag (picture and label) that the extra-word bar shows.
std::unique_ptr<engine::Node> makePrizeBag();

class RewardBox;

// The pick-a-box panel: the first box tapped opens; its amount shows for five
// seconds, then the panel closes. The panel itself pays nothing.
class RewardDialogController : public engine::Component {
 public:
  static inline RewardDialogController* instance = nullptr;
  engine::Node* rewardMountObj = nullptr;
  engine::Text* rewardText = nullptr;
  bool prizeBtnPressed = false;

  void awake() override;
  void onEnable() override { prizeBtnPressed = false; }
  void onDestroy() override;
  void ShowPrize(int rewardMount);
};

class RewardBox : public engine::Component {
 public:
  engine::Image* RewardBoxIcon = nullptr;
  std::array<std::string, 2> boxSpriteStatus{"art/treasure_chest.svg",
                                             "art/treasure_chest_open.svg"};
  int coinNum = 0;
  bool opened = false;
  void start() override;
  void OnBoxClick();
};
std::unique_ptr<engine::Node> makeRewardBoxPanel(std::vector<int> amounts);

// The treasure: when its opening animation ends, the sparkles play and the
// chest's gentle sway starts.
class TreasureController : public engine::Component {
 public:
  static inline TreasureController* instance = nullptr;
  engine::ParticleEmitter* treasureFx = nullptr;
  engine::Component* linearComponent = nullptr;
  void awake() override;
  void onDestroy() override;
  void EndTreasureAnimation();
};

// The genie-lamp prize: lamps circle a centre until one is picked; the others
// vanish in a puff, the chosen one flies to the centre and up to the genie's
// place, the big lamp appears, sparkles follow, and the scene returns to the map.
class PrizeChanceCircle : public engine::Component {
 public:
  float rotateSpeed = 0.6f;  // degrees per frame
  engine::Vec2 centerPoint;
  engine::Vec2 genieShowPoint;
  std::vector<engine::Node*> genieLamp;
  engine::Node* centerFx = nullptr;
  engine::Node* genieLampShow = nullptr;
  engine::Node* winParticle = nullptr;
  engine::Node* selectedGenieObj = nullptr;
  bool canRotate = true;
  double showWait_sec = 8.0;
  double leaveWait_sec = 6.0;

  void start() override;
  void update() override;
  void GenieBtnClick(int btnNum);
  void GoToIntroScene();

 private:
  engine::Routine Finale();
};

// A pool of inactive copies of object templates. Coins and fish hand out a
// random inactive copy (a new one when all are out); stars hand out any copy
// and make one only when the pool is empty.
class ObjectPooler : public engine::Component {
 public:
  enum class Handout { RandomInactive, RandomAny };
  using Template = std::function<std::unique_ptr<engine::Node>()>;

  int poolAmount = 5;
  std::vector<Template> templates;
  engine::Node* parent = nullptr;
  Handout handout = Handout::RandomInactive;
  double createDelay_sec = 0.0;  // real seconds before the pool is filled
  std::vector<engine::Node*> pooledObjects;

  void start() override;
  // Returns a copy to position and activate (null when there are no templates).
  engine::Node* GetPooledObject();
  void Fill();

 private:
  engine::Routine FillLater();
  engine::Node* makeCopy(std::size_t template_index);
};

// Scales its node down and back up, over and over, while enabled.
class HeartbeatAnimation : public engine::Component {
 public:
  float MinimumScale = 0.8f;
  float MaximumScale = 1.f;
  double DurationInSecs = 1.0;
  void onEnable() override;
  void onDisable() override;
};

}  // namespace quillo
