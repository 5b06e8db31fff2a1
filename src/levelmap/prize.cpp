/*
 * Covers the coin prize for updating the game, the pick-a-box panel, a node pool and a pulsing
 * animation. Check compares the running version with the one in the player's record, pays, and
 * stores the new version so that the same update doesn't pay again. The box panel shares one
 * RewardDialogController, whose prizeBtnPressed flag lets a single box open. The pool hands out
 * nodes owned by the scene tree and grows when it has none to offer.
 */
#include "levelmap/prize.hpp"

#include <cctype>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/particle_emitter.hpp"
#include "engine/path.hpp"
#include "engine/random.hpp"
#include "engine/tween.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/persian_label.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "player/coin_limits.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {

// ---------------------------------------------------------------------------
// Update prize.

std::optional<long long> UpdatePrizeController::VersionNumber(std::string_view version) {
  // Dots are skipped and the digits joined, so "1.4.2" becomes 142; any other character, as in
  // "1.4b", makes the version unusable.
  std::string digits;
  for (char c : version) {
    if (c == '.') {
      continue;
    }
    // std::isdigit is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes.
    if (!std::isdigit(static_cast<unsigned char>(c))) {
      return std::nullopt;
    }
    digits += c;
  }
  // Eighteen digits always fit; a longer text is not a version of this game.
  if (digits.empty() || digits.size() > 18) {
    return std::nullopt;
  }
  return std::stoll(digits);
}

void UpdatePrizeController::start() {
  startRoutine(FirstFrame());
}

engine::Routine UpdatePrizeController::FirstFrame() {
  co_await engine::endOfFrame();
  Check();
}

// Returns true only when the prize was paid. The early exits leave curAppVersion as it was, so a
// later call can still pay.
bool UpdatePrizeController::Check() {
  GameDataController* g = GameDataController::instance;
  if (!g) {
    return false;
  }
  // A non-empty runningVersion takes the place of the build's own version.
  const std::string running = runningVersion.empty() ? BuildAppVersion() : runningVersion;
  const auto now = VersionNumber(running);
  const auto stored = VersionNumber(g->curAppVersion.get());
  if (!now || !stored) {
    spdlog::warn("prize: version '{}' or '{}' cannot be compared; no update prize", running,
                 g->curAppVersion.get());
    return false;
  }
  // An equal version means this update has been handled, and a newer stored one means the game was
  // downgraded; neither pays.
  if (*stored >= *now) {
    return false;
  }
  if (!CurrencyHandler::Alert()) {
    return false;
  }
  Sound::Effect(Sound::Others::prizeCoin);
  if (DialogController* d = DialogController::instance) {
    d->ShowDialog(updatePrize, dialogShow);
  }
  const int amount = CurrencyHandler::GetUpdatePrizeMount();
  CurrencyController::CurrencyCoinManageIncrease(amount);
  CurrencyHandler::SetCurrencyHandler(AddCoins(CurrencyHandler::GetCurrencyHandler(), amount));
  // The version is set after the coins and before Save, so one save follows both changes. From
  // then on stored equals running and Check stops early.
  g->curAppVersion = running;
  g->Save();
  spdlog::info("prize: update to {} paid {} coins", running, amount);
  return true;
}

void UpdatePrizeDialog::start() {
  if (amountText) {
    setPersianText(*amountText, "+" + std::to_string(CurrencyHandler::GetUpdatePrizeMount()));
  }
}

// Closing is all that happens here: Check adds the coins when it opens the dialog, so leaving by
// another way loses nothing.
void UpdatePrizeDialog::Claim() {
  Sound::Click();
  Close();
}

std::unique_ptr<engine::Node> makeUpdatePrizeDialog() {
  auto frame = look::makeDialogFrame("UpdatePrizeDialog", {900.f, 1120.f},
                                     "هدیه‌ی نسخه‌ی تازه");
  auto& d = frame.root->addComponent<UpdatePrizeDialog>();
  look::wireClose(frame, d);
  engine::Node& panel = *frame.panel;
  look::addPicture(panel, "Chest", look::artPath("treasure_chest_open"), {0.f, 420.f},
                   {380.f, 300.f}, look::kGold);
  auto& glow = look::place(panel, "Sparkles", {0.f, 400.f}, {10.f, 10.f});
  engine::ParticleSettings fx;
  fx.looping = true;
  // At 14 a second, each living 0.8 to 1.4 seconds, roughly 11 to 20 sparkles are alive at once.
  fx.rate_per_sec = 14.f;
  fx.lifetime_min_sec = 0.8f;
  fx.lifetime_max_sec = 1.4f;
  fx.speed_min = 60.f;
  fx.speed_max = 160.f;
  fx.spread_deg = 120.f;
  fx.start_size = 34.f;
  fx.sprite = look::artPath("star");
  fx.start_color = {255, 230, 140, 255};
  // Same colour with zero alpha, so sparkles fade out instead of changing hue.
  fx.end_color = {255, 230, 140, 0};
  fx.play_on_enable = true;
  fx.unscaled_time = true;
  glow.addComponent<engine::ParticleEmitter>(fx);
  auto& amount = look::place(panel, "Amount", {0.f, 650.f}, {520.f, 130.f});
  look::addPicture(amount, "Coin", look::artPath("coin"), {150.f, 65.f}, {110.f, 110.f},
                   look::kGold);
  // Left empty here; UpdatePrizeDialog::start fills in the amount through this pointer.
  d.amountText =
      &look::addText(amount, "Text", "", {-50.f, 60.f}, {300.f, 120.f}, 84, look::kInk, true);
  auto& msg = look::addText(
      panel, "Message",
      "ممنون که بازی را به‌روز کردید! این سکه‌ها هدیه‌ی "
      "شماست.",
      {0.f, 830.f}, {760.f, 200.f}, 42, look::kInk, false, true);
  msg.setLineSpacing(1.2f);
  // The button sits in the same node tree as the dialog, so the raw pointer in its callback refers
  // to a component of its own tree.
  UpdatePrizeDialog* p = &d;
  look::addButton(panel, "Claim", "دریافت", {0.f, 1000.f}, {440.f, 150.f},
                  look::ButtonStyle::Primary, [p] { p->Claim(); });
  return std::move(frame.root);
}

// ---------------------------------------------------------------------------
// Pick-a-box.

void RewardDialogController::awake() {
  if (!instance) {
    instance = this;
  }
  if (rewardMountObj) {
    rewardMountObj->setActive(false);
  }
}

void RewardDialogController::onDestroy() {
  if (instance == this) {
    instance = nullptr;
  }
}

void RewardDialogController::ShowPrize(int rewardMount) {
  Sound::Effect(Sound::Others::ExtraMatch);
  if (rewardMountObj) {
    rewardMountObj->setActive(true);
  }
  if (rewardText) {
    setPersianText(*rewardText, "+" + std::to_string(rewardMount));
  }
  // The delayed call captures the node itself and destroys the whole panel, boxes included, five
  // seconds after the prize is shown.
  engine::Node* n = &node();
  invoke(
      [n] {
        Sound::Effect(Sound::Others::close);
        n->destroy();
      },
      5.0);
}

void RewardBox::start() {
  if (RewardBoxIcon) {
    RewardBoxIcon->sprite = boxSpriteStatus[0];
  }
}

void RewardBox::OnBoxClick() {
  RewardDialogController* c = RewardDialogController::instance;
  // The flag lives in the shared controller, not in the box, so after the first click the other
  // boxes do nothing, and neither does a second click on the same box.
  if (!c || c->prizeBtnPressed) {
    return;
  }
  c->prizeBtnPressed = true;
  opened = true;
  if (RewardBoxIcon) {
    RewardBoxIcon->sprite = boxSpriteStatus[1];
  }
  c->ShowPrize(coinNum);
}

std::unique_ptr<engine::Node> makeRewardBoxPanel(std::vector<int> amounts) {
  auto root = std::make_unique<engine::Node>("RewardPanel");
  root->rect.stretch();
  root->addComponent<engine::Image>(look::kShade);
  auto& c = root->addComponent<RewardDialogController>();
  look::addText(*root, "Title", "یکی از صندوق‌ها را باز کنید!", {0.f, 560.f},
                {900.f, 120.f}, 64, look::kWhite, true);
  const float n = static_cast<float>(amounts.size());
  for (std::size_t i = 0; i < amounts.size(); ++i) {
    // Centres the row around x 0: three boxes stand at -320, 0 and 320, two at -160 and 160. At
    // 280 wide they keep a gap of 40.
    float x = (static_cast<float>(i) - (n - 1.f) / 2.f) * 320.f;
    auto& box = look::place(*root, "Box" + std::to_string(i + 1), {x, 900.f}, {280.f, 230.f});
    auto& img = box.addComponent<engine::Image>(look::artPath("treasure_chest"));
    img.preserveAspect = true;
    auto& rb = box.addComponent<RewardBox>();
    rb.RewardBoxIcon = &img;
    rb.coinNum = amounts[i];
    RewardBox* p = &rb;
    box.addComponent<engine::Button>([p] { p->OnBoxClick(); }).setLabel("صندوق");
  }
  auto& mount = look::place(*root, "RewardMount", {0.f, 1200.f}, {520.f, 140.f});
  c.rewardText =
      &look::addText(mount, "Text", "", {0.f, 70.f}, {520.f, 140.f}, 90, look::kGold, true);
  c.rewardMountObj = &mount;
  // Stays hidden until ShowPrize turns it on with the amount filled in.
  mount.setActive(false);
  return root;
}

// ---------------------------------------------------------------------------
// Pools and decoration.

engine::Node* ObjectPooler::makeCopy(std::size_t template_index) {
  engine::Node* holder = parent ? parent : &node();
  auto made = templates[template_index]();
  if (!made) {
    return nullptr;
  }
  // Inactive is what GetPooledObject takes as idle, so a fresh copy must start that way.
  made->setActive(false);
  // The holder takes ownership; pooledObjects keeps only a plain pointer for lookup.
  engine::Node& n = holder->adopt(std::move(made));
  pooledObjects.push_back(&n);
  return &n;
}

void ObjectPooler::Fill() {
  if (poolAmount <= 0) {
    return;
  }
  // poolAmount counts per template: 3 with two templates makes 6 nodes. Another call adds a
  // further set.
  for (std::size_t t = 0; t < templates.size(); ++t) {
    for (int i = 0; i < poolAmount; ++i) {
      makeCopy(t);
    }
  }
}

void ObjectPooler::start() {
  startRoutine(FillLater());
}

engine::Routine ObjectPooler::FillLater() {
  if (createDelay_sec > 0.0) {
    co_await engine::waitRealSeconds(createDelay_sec);
  } else {
    co_await engine::endOfFrame();
  }
  Fill();
}

engine::Node* ObjectPooler::GetPooledObject() {
  // Nodes can be destroyed while still listed, so these are dropped before either branch can pick
  // one.
  std::erase_if(pooledObjects, [](engine::Node* n) { return n->isDestroyed(); });
  auto& rng = random ? *random : engine::Random::shared();
  // RandomAny may return a node that is already active. The other mode picks only inactive ones,
  // but doesn't mark its choice: until the caller activates it, the next call can return the same
  // node.
  if (handout == Handout::RandomAny) {
    if (!pooledObjects.empty()) {
      return pooledObjects[static_cast<std::size_t>(
          rng.range(0, static_cast<int>(pooledObjects.size()) - 1))];
    }
  } else {
    std::vector<engine::Node*> idle;
    for (engine::Node* n : pooledObjects) {
      if (!n->activeSelf()) {
        idle.push_back(n);
      }
    }
    if (!idle.empty()) {
      return idle[static_cast<std::size_t>(rng.range(0, static_cast<int>(idle.size()) - 1))];
    }
  }
  if (templates.empty()) {
    return nullptr;
  }
  // Reached when the pool is empty or, outside RandomAny, fully in use. The copy comes back
  // inactive and stays in the pool, so the pool grows to meet demand.
  return makeCopy(static_cast<std::size_t>(rng.range(0, static_cast<int>(templates.size()) - 1)));
}

void HeartbeatAnimation::onEnable() {
  auto& tw = engine::Tweener::of(node());
  // Clears every tween on this node, not just the heartbeat, so enabling again doesn't stack a
  // second pulse on the first.
  tw.cancelAll();
  tw.scaleTo(MinimumScale, DurationInSecs)
      .ease(engine::Ease::InOutQuad)
      .loops(-1, engine::LoopMode::PingPong)
      .link(*this);
}

void HeartbeatAnimation::onDisable() {
  if (auto* tw = node().getComponent<engine::Tweener>()) {
    tw->cancelAll();
  }
  // A cancelled pulse can stop at any size; resetting it makes the next onEnable start from full
  // scale.
  node().rect.localScale = {1.f, 1.f};
}

}  // namespace quillo
