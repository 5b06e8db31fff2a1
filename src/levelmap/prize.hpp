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
class Random;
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
  // The generator behind the handout; null: the shared one. A decoration
  // gives its own, so the game's seeded sequence stays as it was.
  engine::Random* random = nullptr;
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
