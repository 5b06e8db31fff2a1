#include "puzzle/extra_word_dialog.hpp"

#include <algorithm>
#include <string>

#include "engine/node.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"
#include "levels/display_forms.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/prefs.hpp"
#include "puzzle/extra_word.hpp"
#include "text/digits.hpp"
#include "text/shaper.hpp"

namespace quillo {

void ExtraWordDialog::start() {
  Dialog::start();
  if (prizeBag) {
    prizeBag->setActive(false);
  }
  Refresh();
}

void ExtraWordDialog::Refresh() {
  GameDataController* g = GameDataController::instance;
  const int current = g ? g->curExtraWordProgress.get() : 0;
  const int target = ExtraWord::BarGoal();
  if (extraProgress) {
    extraProgress->target = static_cast<float>(target);
    extraProgress->SetCurrent(static_cast<float>(current));
  }
  if (claimButton) {
    claimButton->setActive(current >= target && target > 0);
  }
  if (progressText) {
    setPersianText(*progressText, text::countOf(current, target));
  }
  if (levelText && ExtraWord::instance) {
    setPersianText(*levelText, ExtraWord::instance->LevelCountText());
  }
}

// Order matters here: the goal is read first, ClaimBar() then changes both count and goal, and
// Refresh() draws the new state. With a count of 25 and a goal of 20, the bag shows +20 and the
// bar goes on from 5.
void ExtraWordDialog::Claim() {
  if (!ExtraWord::BarFull()) {
    return;
  }
  Sound::Effect(Sound::Others::Button);
  // The bag shows the amount being paid, read before the goal is raised.
  const int goal = ExtraWord::BarGoal();
  const int paid = ExtraWord::ClaimBar();
  // Runs even when nothing was paid, so the bar and the button show the state that ClaimBar() left
  // behind.
  Refresh();
  if (paid == 0) {
    return;
  }
  if (prizeBag) {
    const std::string logical = "+" + std::to_string(goal);
    if (prizeBagText) {
      prizeBagText->setText("+" + text::displayNumber(goal), logical);
    }
    if (prizeCoinTr) {
      prizeBag->setWorldPosition(prizeCoinTr->worldPosition());
    }
    prizeBag->setActive(true);
    // The bag stays up for 1.6 seconds. The prizeBag test above covers the callback too, as it
    // uses the same field.
    invoke(
        "HideBag", [this] { prizeBag->setActive(false); }, 1.6);
  }
  Sound::Effect(Sound::Others::prizeCoin);
}

void ExtraWordDialog::LevelFindedExtraWord() {
  if (DialogController::instance) {
    DialogController::instance->ShowDialog(DialogType::levelExtraWord, DialogShow::STACK);
  }
  Sound::Effect(Sound::Others::Button);
}

std::string LevelExtraWordDialog::ListText() {
  std::string out = " ";
  const std::vector<std::string> found = Prefs::GetLevelFindedExtraWords(
      GameState::currentWorld, GameState::currentSubWorld, GameState::currentLevel);
  std::vector<std::string> answers;
  if (ExtraWord::instance) {
    answers = ExtraWord::instance->gameLevel.AnswerList();
  }
  for (const std::string& w : found) {
    if (std::find(answers.begin(), answers.end(), w) == answers.end()) {
      out += Utils::DisplayForm(w) + "  ";
    }
  }
  return out;
}

void LevelExtraWordDialog::start() {
  Dialog::start();
  if (extraWords) {
    const std::string list = ListText();
    // An empty list says so rather than showing a blank panel.
    const bool none = list.find_first_not_of(' ') == std::string::npos;
    setPersianText(*extraWords,
                   none
                       ? "هنوز واژه‌ی اضافه‌ای در این مرحله پیدا "
                         "نکرده‌اید."
                       : list);
  }
}

std::unique_ptr<engine::Node> makeExtraWordDialog() {
  auto frame =
      look::makeDialogFrame("ExtraWordDialog", {900.f, 900.f}, "واژه‌های اضافه");
  auto& d = frame.root->addComponent<ExtraWordDialog>();
  d.dialogType = DialogType::ExtraWord;
  look::wireClose(frame, d);
  engine::Node& panel = *frame.panel;
  look::addText(panel, "Note",
                "با هر واژه‌ی درستی که در جدول نیست، نوار پر "
                "می‌شود.",
                {0.f, 260.f}, {760.f, 120.f}, 38, look::kInk, false, true);
  look::addPicture(panel, "Lamp", look::artPath("lamp"), {0.f, 400.f}, {150.f, 150.f});
  engine::Node& track = look::place(panel, "Bar", {0.f, 530.f}, {640.f, 44.f});
  track.addComponent<engine::Image>(look::artPath("progress_bar_bg"));
  engine::Node& fill = track.addChild("Fill");
  // Anchors and pivot sit together in one corner, so that edge of the fill stays put while its
  // width changes.
  fill.rect.anchorMin = fill.rect.anchorMax = {0.f, 0.f};
  fill.rect.pivot = {0.f, 0.f};
  fill.rect.sizeDelta = {640.f, 44.f};
  fill.addComponent<engine::Image>(look::artPath("progress_bar_fill_gold"));
  auto& bar = track.addComponent<ExtraProgress>();
  bar.bar = &fill;
  // Must match the width of the track and the fill: at half progress the fill is 320 of 640 wide.
  bar.maxWidth = 640.f;
  d.extraProgress = &bar;
  d.progressText =
      &look::addText(panel, "Count", "", {0.f, 600.f}, {400.f, 70.f}, 44, look::kInk, true);
  d.levelText =
      &look::addText(panel, "LevelCount", "", {0.f, 665.f}, {600.f, 60.f}, 36, look::kInk);
  // The callbacks keep a plain pointer. It stays valid after the return, because moving frame.root
  // hands over ownership of the node without moving the component it holds.
  ExtraWordDialog* p = &d;
  auto& claim = look::addButton(panel, "Claim", "دریافت سکه", {190.f, 760.f}, {340.f, 120.f},
                                look::ButtonStyle::Primary, [p] { p->Claim(); });
  d.claimButton = &claim.node();
  // The claim button also marks the spot where Claim() puts the bag, so the position given to the
  // bag below holds only until the first paid claim.
  d.prizeCoinTr = &claim.node();
  look::addButton(panel, "LevelWords", "واژه‌های این مرحله", {-190.f, 760.f},
                  {340.f, 120.f}, look::ButtonStyle::Secondary, [p] { p->LevelFindedExtraWord(); });
  auto& bag = look::addPicture(panel, "PrizeBag", look::artPath("prize_bag"), {190.f, 640.f},
                               {160.f, 160.f});
  // The bag is left active here; start() hides it before the first claim.
  d.prizeBag = &bag.node();
  // White on a dark plate: the bag and its coins are gold themselves.
  auto& plate = look::place(bag.node(), "AmountPlate", {0.f, 122.f}, {150.f, 64.f});
  // The plate is only a backdrop, so it is kept out of pointer hits.
  plate.addComponent<engine::Image>(engine::Color{48, 26, 96, 220}).raycastEnabled = false;
  d.prizeBagText =
      &look::addText(plate, "Amount", "", {0.f, 32.f}, {150.f, 60.f}, 44, look::kWhite, true);
  return std::move(frame.root);
}

std::unique_ptr<engine::Node> makeLevelExtraWordDialog() {
  auto frame = look::makeDialogFrame("LevelExtraWordDialog", {900.f, 800.f},
                                     "واژه‌های اضافه‌ی این مرحله");
  auto& d = frame.root->addComponent<LevelExtraWordDialog>();
  d.dialogType = DialogType::levelExtraWord;
  look::wireClose(frame, d);
  // Built empty, since start() fills in either the list or the message for no words.
  d.extraWords = &look::addText(*frame.panel, "Words", "", {0.f, 420.f}, {760.f, 460.f}, 44,
                                look::kInk, false, true);
  return std::move(frame.root);
}

}  // namespace quillo
