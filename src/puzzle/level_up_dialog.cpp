/*
 * Shows the prize for a new user level and pays it once. onEnable() fills in the level, rank and
 * coin amount and sets the chest closed; ClaimPrize() pays and starts Opening(), which reveals the
 * open chest, the coins, the fireworks and at last the continue button. claimed_ ties these
 * together: once it is set, neither enabling the dialog again nor another press starts the
 * sequence over. The maker function at the end builds the nodes that these steps switch on and
 * off.
 */
#include "puzzle/level_up_dialog.hpp"

#include <string>

#include "engine/routine.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/music.hpp"
#include "framework/sound.hpp"
#include "player/game_data_controller.hpp"
#include "player/user_level.hpp"
#include "text/digits.hpp"
#include "text/shaper.hpp"

namespace quillo {

void LevelUpPrizeDialog::onEnable() {
  // Enabling the dialog again after a claim must not bring back the closed chest and the claim
  // button.
  if (claimed_) {
    return;
  }
  GameDataController* g = GameDataController::instance;
  // Kept in a field because ContinueBtn() tests it later. Without a GameDataController the dialog
  // shows level 1.
  userCurrentLevel = g ? g->currentLevel.get() : 1;
  const std::string& title = UserLevelRules::Nicknames()[static_cast<std::size_t>(
      UserLevelRules::RankIndex(userCurrentLevel))];
  if (userNickname) {
    userNickname->setText(text::persianDisplayFix(title), title);
  }
  if (levelTxt) {
    const std::string logical = "سطح " + std::to_string(userCurrentLevel);
    levelTxt->setText(text::persianDisplayFix(logical), logical);
  }
  // This is the amount on offer, read without claiming it; ClaimPrize() replaces it with the sum
  // really paid.
  coinMount = LevelUpPrize::CoinMount();
  if (prizeCoinTxt) {
    prizeCoinTxt->setText("+ " + text::displayNumber(coinMount), "+ " + std::to_string(coinMount));
  }
  // The starting state is set on every unclaimed showing, since the maker function leaves all of
  // these nodes active.
  for (engine::Node* n : {prizeCoinObj, continueBtn, fireWorksObj, chestOpen}) {
    if (n) {
      n->setActive(false);
    }
  }
  for (engine::Node* n : {claimPrizeBtn, chestClosed}) {
    if (n) {
      n->setActive(true);
    }
  }
}

void LevelUpPrizeDialog::ClaimPrize() {
  if (claimed_) {
    return;
  }
  // Paid at once and cleared with it, so a game closed during the chest's
  // animation neither loses nor repeats the prize.
  const int paid = LevelUpPrize::Claim();
  // A claim that pays nothing leaves claimed_ unset and the button in place, so the player can
  // press again.
  if (paid == 0) {
    return;
  }
  claimed_ = true;
  coinMount = paid;
  Sound::Effect(Sound::Others::Button);
  Sound::Effect(Sound::Others::prizeCoin);
  if (claimPrizeBtn) {
    claimPrizeBtn->setActive(false);
  }
  startRoutine(Opening());
}

// Only the show is timed here, as the coins are already paid. The chest opens after 0.9 of
// kChestOpenSec, the fireworks follow 1.5 seconds later, and the continue button comes 1 second
// after them.
engine::Routine LevelUpPrizeDialog::Opening() {
  co_await engine::waitSeconds(0.9 * kChestOpenSec);
  if (chestClosed) {
    chestClosed->setActive(false);
  }
  if (chestOpen) {
    chestOpen->setActive(true);
  }
  if (prizeCoinObj) {
    prizeCoinObj->setActive(true);
  }
  co_await engine::waitSeconds(1.5);
  if (fireWorksObj) {
    fireWorksObj->setActive(true);
  }
  Sound::Effect(Sound::Others::fireBall);
  co_await engine::waitSeconds(1.0);
  Sound::Effect(Sound::Others::tashviq);
  if (continueBtn) {
    continueBtn->setActive(true);
  }
}

void LevelUpPrizeDialog::ContinueBtn() {
  if (Music::instance) {
    Music::instance->SetMusicVolume(1.f);
  }
  PlayButton();
  Close();
  // Compares with the level read when the dialog was shown, and only an exact match asks for a
  // rating. Close() comes first, so the rating dialog is requested after this one has been told to
  // close.
  if (userCurrentLevel == 20000 && DialogController::instance) {
    DialogController::instance->ShowDialog(DialogType::RateGame, DialogShow::REPLACE_CURRENT);
  }
}

std::unique_ptr<engine::Node> makeLevelUpPrizeDialog() {
  auto frame = look::makeDialogFrame("LevelUpPrizeDialog", {900.f, 1100.f}, "سطح تازه!", false);
  auto& d = frame.root->addComponent<LevelUpPrizeDialog>();
  d.dialogType = DialogType::UserLevel;
  // The escape route is off and no close button is wired here, so the player leaves through the
  // continue button, which appears after the claim.
  d.enableEscape = false;
  engine::Node& panel = *frame.panel;
  d.levelTxt =
      &look::addText(panel, "Level", "", {0.f, 250.f}, {700.f, 80.f}, 56, look::kInk, true);
  d.userNickname =
      &look::addText(panel, "Rank", "", {0.f, 330.f}, {700.f, 70.f}, 44, look::kHeader, true);
  d.chestClosed = &look::addPicture(panel, "Chest", look::artPath("treasure_chest"), {0.f, 540.f},
                                    {300.f, 300.f})
                       .node();
  // Same place and size as the closed chest, so that swapping the two looks like one chest
  // opening.
  d.chestOpen = &look::addPicture(panel, "ChestOpen", look::artPath("treasure_chest_open"),
                                  {0.f, 540.f}, {300.f, 300.f})
                     .node();
  engine::Node& coins = look::place(panel, "PrizeCoins", {0.f, 760.f}, {400.f, 100.f});
  look::addPicture(coins, "Coin", look::artPath("coin"), {110.f, 50.f}, {84.f, 84.f});
  d.prizeCoinTxt =
      &look::addText(coins, "Amount", "", {-50.f, 50.f}, {240.f, 90.f}, 52, look::kInk, true);
  // The coin picture and the amount are both children of this node, so one switch shows them
  // together.
  d.prizeCoinObj = &coins;
  engine::Node& fireworks = look::place(panel, "Fireworks", {0.f, 540.f}, {700.f, 400.f});
  look::addPicture(fireworks, "Star1", look::artPath("star"), {-260.f, 40.f}, {90.f, 90.f});
  look::addPicture(fireworks, "Star2", look::artPath("star"), {260.f, 80.f}, {70.f, 70.f});
  d.fireWorksObj = &fireworks;
  LevelUpPrizeDialog* p = &d;
  d.claimPrizeBtn = &look::addButton(panel, "Claim", "دریافت جایزه", {0.f, 930.f}, {420.f, 130.f},
                                     look::ButtonStyle::Primary, [p] { p->ClaimPrize(); })
                         .node();
  // Shares its place with the claim button. The two do not overlap on screen, because ClaimPrize()
  // hides that one before Opening() shows this one.
  d.continueBtn = &look::addButton(panel, "Continue", "ادامه", {0.f, 930.f}, {420.f, 130.f},
                                   look::ButtonStyle::Secondary, [p] { p->ContinueBtn(); })
                       .node();
  return std::move(frame.root);
}

}  // namespace quillo
