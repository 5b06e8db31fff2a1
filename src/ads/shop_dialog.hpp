#pragma once

#include "framework/dialog.hpp"

namespace quillo::ads {

// The shop: the balance and a video that pays "VideoPrizeMount" coins, within
// the daily allowance. The way to coins for a player who has none.
class ShopDialog : public Dialog {
 public:
  void WatchVideo();
  void start() override;

  engine::Text* balance = nullptr;
  engine::Text* left = nullptr;
};

// Shown after a coin video paid.
class RewardedVideoPrizeDialog : public Dialog {
 public:
  void Claim() { Close(); }
};

// Registers the shop and the ads' own dialogs (the prize, no video ready, the
// failed video) where the game has no other template for them.
void RegisterAdDialogTemplates();

}  // namespace quillo::ads
