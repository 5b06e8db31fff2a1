#include "social/promote_dialog.hpp"

#include <random>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "engine/scene_manager.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/display_settings.hpp"
#include "framework/framework_dialogs.hpp"
#include "framework/persian_label.hpp"
#include "framework/scene_look.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"
#include "online/device_login.hpp"
#include "online/playfab_client.hpp"
#include "player/currency_handler.hpp"
#include "player/game_data_controller.hpp"
#include "social/board_line.hpp"
#include "social/name_refusal.hpp"
#include "social/no_internet.hpp"
#include "social/promote_quit_story_dialog.hpp"
#include "social/promotion.hpp"
#include "social/social_palette.hpp"
#include "text/digits.hpp"
#include "text/shaper.hpp"
#include "text/utf8.hpp"

namespace quillo::social {
namespace {

// Handles a string of blanks only: the first erase gets npos and clears everything, then npos + 1
// wraps to 0 and the second erases nothing. " ab " gives "ab".
std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(" \t"));
  s.erase(s.find_last_not_of(" \t") + 1);
  return s;
}

}  // namespace

PromoteDialog::PromoteDialog() = default;
// The callbacks below hold a weak_ptr to alive_ and test whether it has expired, which happens as
// the dialog's members are destroyed, so a late answer does not touch freed widgets.
PromoteDialog::~PromoteDialog() {
  *alive_ = false;
}

void PromoteDialog::awake() {
  Dialog::awake();
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    // "avatar" is the choice on screen and "stored_avatar" the saved one; they differ from the
    // moment another picture is picked until its save succeeds.
    state["profile"] = {{"level", level_},
                        {"promotion", promotion_},
                        {"nickname", std::string(PromotionNickname(promotion_))},
                        {"points", points_},
                        {"name", CurrencyHandler::GetPlayerDisplayName()},
                        {"typed", userInputFiled ? userInputFiled->text() : std::string()},
                        {"avatar", avatar_},
                        {"stored_avatar", CurrencyHandler::GetUserAvatarNum()},
                        {"saving", saving_},
                        {"status", status_}};
  });
}

// Local data is shown before the sign-in starts, so the dialog is filled even when the network is
// slow or absent. A failed sign-in is only logged and leaves those values standing.
void PromoteDialog::start() {
  refresh();
  std::weak_ptr<bool> alive = alive_;
  online::DeviceLogin::Options o;
  o.steps = {online::LoginStep::NameAndId};
  o.name_confirmed = [this, alive](const std::string& name) {
    if (!alive.expired() && showTxt) {
      setPersianText(*showTxt, name);
      if (userInputFiled && userInputFiled->placeholder) {
        setPersianText(*userInputFiled->placeholder, name);
      }
    }
  };
  o.failed = [](const online::PlayFabError& e) {
    spdlog::info("profile: sign-in failed: {}", e.GenerateErrorReport());
  };
  online::DeviceLogin::run(online::playFab(), std::move(o));
}

void PromoteDialog::refresh() {
  if (loadingPanel) {
    loadingPanel->setActive(false);
  }
  GameDataController* gd = GameDataController::instance;
  level_ = gd ? std::max<std::int32_t>(1, gd->LastLevel()) : 1;
  points_ = OverallScore();
  promotion_ = PromotionLevel(CurrencyHandler::GetUserWordStackScore());
  if (userLevel) {
    setPersianText(*userLevel, "مرحله " + text::displayNumber(level_));
  }
  if (userNickname) {
    setPersianText(*userNickname, std::string(PromotionNickname(promotion_)) + " (رتبه‌ی " +
                                      text::displayNumber(promotion_) + ")");
  }
  if (totalPoint) {
    setPersianText(*totalPoint, text::displayNumber(points_) + " امتیاز");
  }
  int stored = CurrencyHandler::GetUserAvatarNum();
  if (stored < 1 || stored > 4) {
    // Shown and kept, not sent: the next save or sign-in sends it.
    static std::mt19937 rng{std::random_device{}()};
    stored = std::uniform_int_distribution<int>(1, 4)(rng);
    CurrencyHandler::SetUserAvatarNum(stored);
  }
  avatar_ = stored;
  for (std::size_t i = 0; i < avatarToggles.size(); ++i) {
    if (avatarToggles[i]) {
      avatarToggles[i]->setIsOn(static_cast<int>(i) + 1 == avatar_, false);
    }
  }
  const std::string name = CurrencyHandler::GetPlayerDisplayName();
  if (showTxt) {
    setPersianText(*showTxt,
                   online::DeviceLogin::shownName(name, CurrencyHandler::GetPlayerReferral()));
  }
  // The field starts empty with the name as its hint: saving without typing
  // keeps the name rather than sending an empty one.
  if (userInputFiled) {
    userInputFiled->setTextWithoutNotify("");
    if (userInputFiled->placeholder) {
      setPersianText(*userInputFiled->placeholder, name.empty() ? std::string("نام شما") : name);
    }
  }
}

// Keeps exactly one picture chosen. With avatar_ at 2, switching 2 off puts it back on, while
// switching 3 on makes avatar_ 3 and turns the other toggles off. Nothing is stored or sent until
// Save.
void PromoteDialog::ChangeToggle(int avatar, bool on) {
  if (!on || avatar < 1 || avatar > 4) {
    // Only one stays on: turning the chosen one off turns it back on.
    if (!on && avatar == avatar_ && avatarToggles[static_cast<std::size_t>(avatar - 1)]) {
      avatarToggles[static_cast<std::size_t>(avatar - 1)]->setIsOn(true, false);
    }
    return;
  }
  // Set before the others are turned off: an off call for the former picture then no longer equals
  // avatar_, so it would not be switched back on.
  avatar_ = avatar;
  for (std::size_t i = 0; i < avatarToggles.size(); ++i) {
    if (avatarToggles[i] && static_cast<int>(i) + 1 != avatar) {
      avatarToggles[i]->setIsOn(false, false);
    }
  }
}

// status_ keeps the plain text for the inspector state, even when there is no label to show it.
void PromoteDialog::tell(const std::string& logical) {
  status_ = logical;
  if (statusText) {
    setPersianText(*statusText, logical);
  }
}

void PromoteDialog::UpdatePlayerDisplayName() {
  Sound::Effect(Sound::Others::Button);
  if (saving_) {
    return;
  }
  const std::string typed = trimmed(userInputFiled ? userInputFiled->text() : std::string());
  const std::string current = CurrencyHandler::GetPlayerDisplayName();
  const auto chars = static_cast<int>(text::codePointLength(typed));
  if (!typed.empty() && (chars < kNameMinChars || chars > kNameMaxChars)) {
    tell("نام باید دست‌کم ۳ و حداکثر ۲۵ حرف باشد.");
    return;
  }
  saving_ = true;
  tell("");
  if (loadingPanel) {
    loadingPanel->setActive(true);
  }
  if (typed.empty() || typed == current) {
    sendAvatar();  // the name stands; only the picture may have changed
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  online::playFab().UpdateUserTitleDisplayName(
      {typed},
      [this, alive](const online::UpdateUserTitleDisplayNameResult& r) {
        if (alive.expired()) {
          return;
        }
        CurrencyHandler::SetPlayerDisplayName(r.DisplayName);
        if (showTxt) {
          setPersianText(*showTxt, r.DisplayName);
        }
        sendAvatar();
      },
      [this, alive](const online::PlayFabError& e) {
        if (alive.expired()) {
          return;
        }
        spdlog::info("profile: name not saved: {}", e.GenerateErrorReport());
        if (auto refusal = NameRefusalMessage(e)) {
          finishSave(false);
          // The field is emptied for the next try; the old name stands.
          if (userInputFiled) {
            userInputFiled->setTextWithoutNotify("");
          }
          tell(*refusal);
          if (DialogController::instance) {
            DialogController::instance->ShowOkDialog("نام پذیرفته نشد", *refusal, nullptr,
                                                     DialogShow::STACK);
          }
          return;
        }
        finishSave(false);
        tell("ذخیره نشد؛ اتصال به اینترنت را بررسی کنید.");
        ShowNoInternetOnce();
      });
}

void PromoteDialog::sendAvatar() {
  std::weak_ptr<bool> alive = alive_;
  const int avatar = avatar_;
  online::playFab().UpdateAvatarUrl(
      {std::to_string(avatar)},
      [this, alive, avatar](const online::EmptyResult&) {
        if (alive.expired()) {
          return;
        }
        CurrencyHandler::SetUserAvatarNum(avatar);
        finishSave(true);
        onProfileSaved.Raise(CurrencyHandler::GetPlayerDisplayName(), avatar);
        tell("ذخیره شد.");
        Sound::Effect(Sound::Others::Button);
        if (DialogController::instance) {
          DialogController::instance->ShowDialog(DialogType::dataSaved, DialogShow::STACK);
        }
      },
      [this, alive](const online::PlayFabError& e) {
        if (alive.expired()) {
          return;
        }
        spdlog::info("profile: avatar not saved: {}", e.GenerateErrorReport());
        finishSave(false);
        tell("تصویر ذخیره نشد؛ اتصال به اینترنت را بررسی کنید.");
        ShowNoInternetOnce();
      });
}

// Each handled answer that ends a save must come through here; otherwise saving_ would stay true
// and later taps on Save would be ignored.
void PromoteDialog::finishSave(bool) {
  saving_ = false;
  if (loadingPanel) {
    loadingPanel->setActive(false);
  }
}

// Closing does not cancel a request under way; if the dialog is destroyed before the answer comes,
// the callbacks return without storing anything.
void PromoteDialog::CloseClick() {
  PlayButton();
  Close();
}

std::unique_ptr<engine::Node> makePromoteDialog() {
  const engine::Vec2 size{940.f, 1640.f};
  auto frame = look::makeDialogFrame("PromoteDialog", size, "نمایه‌ی من");
  auto& d = frame.root->addComponent<PromoteDialog>();
  PromoteDialog* p = &d;
  if (frame.close) {
    frame.close->addListener([p] { p->CloseClick(); });
  }
  engine::Node& panel = *frame.panel;
  const float w = size.x - 140.f;
  const SocialPalette& palette = socialPalette(DisplaySettings::HighContrast());
  d.showTxt = &look::addText(panel, "Name", "", {0.f, 350.f}, {w, 90.f}, 54, look::kHeader, true);
  d.userNickname = &look::addText(panel, "Nickname", "", {0.f, 440.f}, {w, 70.f}, 44, look::kInk);
  d.userLevel = &look::addText(panel, "Level", "", {200.f, 520.f}, {380.f, 70.f}, 40, look::kInk);
  d.totalPoint =
      &look::addText(panel, "Points", "", {-200.f, 520.f}, {380.f, 70.f}, 40, look::kInk);

  look::addText(panel, "NameLabel", "نام شما", {0.f, 630.f}, {w, 60.f}, 38, look::kInk, true);
  auto& field = look::place(panel, "NameInput", {0.f, 720.f}, {660.f, 110.f});
  field.addComponent<engine::Image>(palette.field);
  auto& typed = look::place(field, "Text", {0.f, 55.f}, {620.f, 100.f})
                    .addComponent<engine::Text>("", 46, palette.fieldText);
  auto& hint =
      look::addText(field, "Placeholder", "", {0.f, 55.f}, {620.f, 100.f}, 42, palette.placeholder);
  auto& input = field.addComponent<engine::InputField>(typed, &hint);
  input.characterLimit = 40;
  // Shaped as every Persian label is; the field keeps the logical text.
  input.setDisplayTransform(
      [](const std::string& logical) { return text::persianDisplayFix(logical); });
  d.userInputFiled = &input;

  look::addText(panel, "AvatarLabel", "تصویر شما", {0.f, 840.f}, {w, 60.f}, 38, look::kInk, true);
  for (int i = 0; i < 4; ++i) {
    // The first picture sits on the right.
    const float x = 300.f - 200.f * static_cast<float>(i);
    auto& n = look::place(panel, std::to_string(i + 1), {x, 970.f}, {170.f, 170.f});
    n.addComponent<engine::Image>(engine::Color{108, 72, 196, 60});
    auto& check = look::place(n, "Checkmark", {0.f, 85.f}, {170.f, 170.f});
    check.addComponent<engine::Image>(engine::Color{245, 176, 46, 255}).raycastEnabled = false;
    look::addPicture(n, "Avatar", look::artPath("avatar_" + std::to_string(i + 1)), {0.f, 85.f},
                     {140.f, 140.f})
        .raycastEnabled = false;
    auto& t = n.addComponent<engine::Toggle>();
    t.checkmark = &check;
    t.setLabel("تصویر " + text::displayNumber(i + 1));
    t.addListener([p, i](bool on) { p->ChangeToggle(i + 1, on); });
    d.avatarToggles[static_cast<std::size_t>(i)] = &t;
  }
  d.statusText = &look::addText(panel, "Status", "", {0.f, 1095.f}, {w, 80.f}, 34, palette.status,
                                false, true);
  look::addButton(panel, "Save", "ذخیره", {0.f, 1215.f}, {460.f, 140.f}, look::ButtonStyle::Primary,
                  [p] { p->UpdatePlayerDisplayName(); });
  // In the word-stack scene the way to a higher level, the map, is offered.
  auto& map = look::addButton(panel, "ToMap", "رفتن به نقشه‌ی مرحله‌ها",
                              {0.f, 1355.f}, {420.f, 100.f}, look::ButtonStyle::Accent, [] {
                                Sound::Effect(Sound::Others::Button);
                                ShowPromoteQuitStory();
                              });
  const engine::Scene* scene =
      engine::App::instance() ? engine::App::instance()->scenes().activeScene() : nullptr;
  map.node().setActive(scene && scene->buildIndex() == kLexoraScene);
  look::addButton(panel, "Back", "بازگشت", {0.f, 1480.f}, {340.f, 105.f},
                  look::ButtonStyle::Secondary, [p] { p->CloseClick(); });

  auto& cover = look::place(*frame.root, "Saving", {0.f, 960.f}, {1080.f, 1920.f});
  cover.addComponent<engine::Image>(engine::Color{18, 10, 40, 120});
  auto& spin = look::place(cover, "Spinner", {0.f, 960.f}, {140.f, 140.f});
  spin.addComponent<engine::Image>(look::artPath("icon_shuffle"), look::kWhite).raycastEnabled =
      false;
  spin.addComponent<Spinner>();
  cover.setActive(false);
  d.loadingPanel = &cover;
  return std::move(frame.root);
}

std::unique_ptr<engine::Node> makeDataSavedDialog() {
  auto frame = look::makeDialogFrame("DataSavedDialog", {900.f, 700.f}, "ذخیره شد", false);
  auto& d = frame.root->addComponent<DataSavedDialog>();
  DataSavedDialog* p = &d;
  // Speaks of name and picture together, since sendAvatar() asks for the saved message only after
  // the name step has passed or was not needed.
  look::addText(*frame.panel, "Message", "نام و تصویر شما ذخیره شد.", {0.f, 300.f}, {760.f, 120.f},
                46, look::kInk);
  look::addButton(*frame.panel, "Ok", "باشه", {0.f, 560.f}, {360.f, 130.f},
                  look::ButtonStyle::Primary, [p] {
                    p->PlayButton();
                    p->ClosePanel();
                  });
  return std::move(frame.root);
}

}  // namespace quillo::social
