#include "ads/shop_dialog.hpp"

#include <string>

#include <spdlog/spdlog.h>

#include "ads/rewarded_videos.hpp"
#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/dialog_templates.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "text/digits.hpp"

namespace quillo::ads {
namespace {

// Called from start() alone, so the labels show the values of that moment. With 2 videos left the
// second label gives the count; with 0 it asks the player to come back tomorrow.
void refresh(ShopDialog& d) {
  if (d.balance) {
    const int coins = GameDataController::instance ? GameDataController::instance->coins.get() : 0;
    setPersianText(*d.balance, "سکه‌های شما: " + std::to_string(coins));
  }
  if (d.left) {
    const int left = RewardedVideos::AllowanceLeft();
    setPersianText(*d.left, left > 0 ? "ویدیوهای امروز: " + std::to_string(left)
                                     : "ویدیوهای امروز تمام شده؛ فردا دوباره سر بزنید.");
  }
}

std::unique_ptr<engine::Node> makeShop() {
  auto frame = look::makeDialogFrame("ShopDialog", {900.f, 1000.f}, "فروشگاه سکه");
  auto& d = frame.root->addComponent<ShopDialog>();
  look::wireClose(frame, d);
  ShopDialog* p = &d;
  engine::Node& panel = *frame.panel;
  // Left empty here; refresh() writes the balance, and likewise the remaining videos, once the
  // dialog starts.
  d.balance =
      &look::addText(panel, "Balance", "", {0.f, 330.f}, {740.f, 100.f}, 52, look::kHeader, true);
  const int prize = CurrencyHandler::GetVideoPrizeMount();
  look::addText(panel, "Offer",
                "یک ویدیوی کوتاه ببینید و " + std::to_string(prize) + " سکه بگیرید.", {0.f, 480.f},
                {740.f, 140.f}, 44, look::kInk, false, true);
  d.left = &look::addText(panel, "Left", "", {0.f, 610.f}, {740.f, 90.f}, 38, look::kInk);
  look::addButton(panel, "Video", "دیدن ویدیو", {0.f, 800.f}, {510.f, 170.f},
                  look::ButtonStyle::Primary, [p] { p->WatchVideo(); });
  // The root is a member of the frame, so it needs an explicit move. The node itself stays where
  // it is, which keeps the pointer held by the button valid.
  return std::move(frame.root);
}

std::unique_ptr<engine::Node> makePrize() {
  auto frame = look::makeDialogFrame("RewardedVideoPrizeDialog", {900.f, 760.f}, "جایزه", false);
  auto& d = frame.root->addComponent<RewardedVideoPrizeDialog>();
  RewardedVideoPrizeDialog* p = &d;
  look::addText(*frame.panel, "Prize",
                "+" + std::to_string(CurrencyHandler::GetVideoPrizeMount()) + " سکه", {0.f, 360.f},
                {740.f, 160.f}, 90, look::kHeader, true);
  look::addButton(*frame.panel, "Claim", "باشه", {0.f, 620.f}, {360.f, 120.f},
                  look::ButtonStyle::Primary, [p] { p->Claim(); });
  return std::move(frame.root);
}

// D must be a component with a Close() method, since the single button calls it.
template <class D>
std::unique_ptr<engine::Node> makeNotice(const char* name, const char* title, const char* text) {
  auto frame = look::makeDialogFrame(name, {900.f, 720.f}, title, false);
  auto& d = frame.root->addComponent<D>();
  D* p = &d;
  look::addText(*frame.panel, "Message", text, {0.f, 360.f}, {740.f, 200.f}, 44, look::kInk, false,
                true);
  look::addButton(*frame.panel, "Ok", "باشه", {0.f, 580.f}, {360.f, 120.f},
                  look::ButtonStyle::Primary, [p] { p->Close(); });
  return std::move(frame.root);
}

}  // namespace

void ShopDialog::start() {
  refresh(*this);
}

void ShopDialog::WatchVideo() {
  PlayButton();
  // The callback captures nothing, so it still works if the shop is gone when the video ends. No
  // "no video" callback is passed, which leaves that message to the game.
  RewardedVideos::Show(kShopPlacement, [] {
    // The tamper check runs inside the grant; a failed check pays and shows nothing.
    if (!CurrencyController::GrantCoins(CurrencyHandler::GetVideoPrizeMount())) {
      return;
    }
    Sound::Effect(Sound::Others::prizeCoin);
    // Saved before the prize appears, so the coins don't depend on the player pressing its button.
    if (GameDataController* g = GameDataController::instance) {
      g->Save();
    }
    if (DialogController* d = DialogController::instance) {
      d->ShowDialog(DialogType::RewardedVideoPrize, DialogShow::REPLACE_CURRENT);
    }
  });
}

void RegisterAdDialogTemplates() {
  DialogTemplates::Register(DialogType::Shop, makeShop);
  DialogTemplates::Register(DialogType::RewardedVideoPrize, makePrize);
  DialogTemplates::Register(DialogType::noAdsReady, [] {
    return makeNotice<Dialog>("NoAdsReadyDialog", "ویدیو نمانده",
                              "ویدیوهای امروز تمام شده است؛ فردا دوباره سر بزنید.");
  });
  if (!DialogTemplates::Has(DialogType::adsProcessError)) {
    DialogTemplates::Register(DialogType::adsProcessError, [] {
      return makeNotice<Dialog>("AdsProcessErrorDialog", "ویدیو آماده نیست",
                                "فعلاً ویدیویی آماده نیست؛ کمی بعد دوباره امتحان کنید.");
    });
  }
}

}  // namespace quillo::ads
