#pragma once

#include <memory>

#include "engine/node.hpp"
#include "framework/dialog.hpp"

namespace engine {
class Text;
}

namespace quillo {

// The level-up prize: the new player level with its rank title, a chest that
// opens on claim and pays the prize, then a continue button.
class LevelUpPrizeDialog : public Dialog {
 public:
  static constexpr double kChestOpenSec = 0.8;

  int userCurrentLevel = 1;
  int coinMount = 0;
  engine::Node* prizeCoinObj = nullptr;
  engine::Node* fireWorksObj = nullptr;
  engine::Node* claimPrizeBtn = nullptr;
  engine::Node* continueBtn = nullptr;
  engine::Node* chestClosed = nullptr;
  engine::Node* chestOpen = nullptr;
  engine::Text* prizeCoinTxt = nullptr;
  engine::Text* userNickname = nullptr;
  engine::Text* levelTxt = nullptr;

  void ClaimPrize();
  void ContinueBtn();
  void onEnable() override;

 private:
  engine::Routine Opening();
  bool claimed_ = false;
};

std::unique_ptr<engine::Node> makeLevelUpPrizeDialog();

}  // namespace quillo
