#include "online/invite_friends.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/input_field.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_look.hpp"
#include "framework/dialog_templates.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"
#include "online/invitation_prize.hpp"
#include "online/playfab_client.hpp"
#include "platform/data_paths.hpp"
#include "platform/share_service.hpp"
#include "player/currency_handler.hpp"
#include "text/digits.hpp"

namespace quillo::online {
namespace {

constexpr const char* kNoCode = "هنوز کدی ندارید";

std::string statusFor(bool captured, const platform::ShareService::Result& r) {
  if (!captured) {
    return "تصویر گرفته نشد؛ دوباره امتحان کنید.";
  }
  if (!r.shared) {
    return "دعوت فرستاده نشد؛ دوباره امتحان کنید.";
  }
  // Says what happened, no more: on the desktop nothing is sent by itself.
  if (r.text_copied && r.folder_opened) {
    return "متن دعوت با کد شما کپی شد و پوشه‌ی تصویرش باز شد؛ آن‌ها را برای "
           "دوستانتان "
           "بفرستید.";
  }
  if (r.text_copied) {
    return "متن دعوت با کد شما کپی شد؛ آن را برای دوستانتان بفرستید. تصویرش در "
           "پوشه‌ی "
           "بازی ذخیره شد.";
  }
  if (r.folder_opened) {
    return "پوشه‌ی تصویر دعوت باز شد؛ آن را برای دوستانتان "
           "بفرستید.";
  }
  return "فرستادن دعوت نشد؛ دوباره امتحان کنید.";
}

}  // namespace

engine::FrameBand InviteBand(float height, float width) {
  // Measured from the bottom edge upwards; the frame's rows count from the top.
  return engine::FrameBand{1.f - height - width, width};
}

InviteFriends::InviteFriends() = default;
// Callbacks still waiting hold their own copy of this flag's pointer, so they can read it after
// the dialog is gone and then leave its members alone.
InviteFriends::~InviteFriends() {
  *alive_ = false;
}

std::string InviteFriends::ShareMessage() const {
  return message + " " + CurrencyHandler::GetPlayerReferral();
}

void InviteFriends::awake() {
  Dialog::awake();
  instance = this;
  // The provider reads this dialog's members directly; last_ stays empty until a first share has
  // finished, and its keys are left out until then.
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    nlohmann::json share = {{"sharing", sharing_}};
    if (last_) {
      share["file"] = last_->file;
      share["text"] = last_->text;
      share["ok"] = last_->ok;
      share["copied"] = last_->copied;
      share["folder_opened"] = last_->folder_opened;
    }
    state["share"] = std::move(share);
    state["invite"] = {{"redeeming", redeeming_}, {"redeem_result", redeem_result_}};
  });
}

// Fills in the code once, when the dialog starts. An empty code shows a Persian notice instead,
// which goes through the Persian text helper while a real code does not.
void InviteFriends::start() {
  if (codeText) {
    const std::string code = CurrencyHandler::GetPlayerReferral();
    if (code.empty()) {
      setPersianText(*codeText, kNoCode);
    } else {
      // The code is typed back as it is shared: Latin, digits unchanged.
      codeText->setText(code, code);
    }
  }
}

void InviteFriends::onDestroy() {
  // A newer dialog may have taken the pointer in its awake(), so only the current holder clears
  // it.
  if (instance == this) {
    instance = nullptr;
  }
  Dialog::onDestroy();
}

void InviteFriends::OnInviteClick() {
  if (sharing_) {
    spdlog::info("invite: a share is already running");
    return;
  }
  engine::App* app = engine::App::instance();
  if (app == nullptr) {
    return;
  }
  Sound::Effect(Sound::Others::Button);
  sharing_ = true;
  const std::filesystem::path folder = platform::DataPaths::cacheDir() / "share";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string file = (folder / "screenshot.png").string();
  const std::string tmp = file + ".tmp";

  std::vector<engine::Node*> switched_on;
  for (engine::Node* n : showWhileCapturing) {
    if (n && !n->activeSelf()) {
      n->setActive(true);
      switched_on.push_back(n);
    }
  }
  for (engine::Node* n : {rootPanel, shade}) {
    if (n) {
      n->setActive(false);
    }
  }
  app->requestFrameCapture(tmp, InviteBand(height, width),
                           [this, alive = alive_, tmp, file, switched_on](bool ok) {
                             if (*alive) {
                               finish(ok, tmp, file, switched_on);
                             }
                           });
}

void InviteFriends::tell(const std::string& logical) {
  if (statusText) {
    setPersianText(*statusText, logical);
  }
}

void InviteFriends::OnRedeemClick() {
  PlayButton();
  if (redeeming_) {
    return;
  }
  std::string code = friendCode ? friendCode->text() : std::string();
  code.erase(0, code.find_first_not_of(" \t"));
  code.erase(code.find_last_not_of(" \t") + 1);
  if (code.empty()) {
    tell("کد دعوت دوستتان را بنویسید.");
    return;
  }
  if (!playFab().IsClientLoggedIn()) {
    tell("برای ثبت کد، به اینترنت وصل شوید و دوباره امتحان کنید.");
    return;
  }
  redeeming_ = true;
  tell("در حال ثبت کد…");
  ExecuteCloudScriptRequest request;
  request.FunctionName = "RedeemInvitation";
  // The levels played so far: a friend who already played enough pays at once.
  request.FunctionParameter = {{"code", code}, {"levels", InvitationPrize::LevelsPlayed()}};
  playFab().ExecuteCloudScript(
      request,
      [this, alive = alive_](const ExecuteCloudScriptResult& r) {
        if (!*alive) {
          return;
        }
        redeeming_ = false;
        const nlohmann::json& f = r.FunctionResult;
        const bool redeemed = f.is_object() && f.value("redeemed", false);
        const std::string reason = f.is_object() && f.contains("reason") && f["reason"].is_string()
                                       ? f["reason"].get<std::string>()
                                       : "";
        spdlog::info("invite: a friend's code {}",
                     redeemed ? "was redeemed" : "was refused: " + reason);
        redeem_result_ = redeemed ? "redeemed" : reason;
        if (redeemed) {
          const int needed = f.value("levelsNeeded", 0);
          if (needed > InvitationPrize::LevelsPlayed()) {
            // The prize waits for real play, so say what it waits for.
            tell("کد دوستتان ثبت شد. وقتی " + text::displayNumber(needed) +
                 " مرحله بازی کنید، دوستتان جایزه‌ی دعوت را "
                 "می‌گیرد.");
          } else {
            tell(
                "کد دوستتان ثبت شد. دوستتان جایزه‌ی دعوت را "
                "می‌گیرد.");
          }
        } else if (reason == "own_code") {
          tell("این کد خودتان است؛ کد دوستتان را بنویسید.");
        } else if (reason == "already_redeemed") {
          tell("شما پیش‌تر کد یک دوست را ثبت کرده‌اید.");
        } else if (reason == "unknown_code") {
          tell("این کد پیدا نشد؛ آن را دوباره بررسی کنید.");
        } else {
          tell("کد ثبت نشد؛ بعداً دوباره امتحان کنید.");
        }
      },
      [this, alive = alive_](const PlayFabError& e) {
        if (!*alive) {
          return;
        }
        redeeming_ = false;
        spdlog::info("invite: the friend's code was not sent: {}", e.GenerateErrorReport());
        redeem_result_ = "no_answer";
        tell("اتصال به سرور برقرار نشد؛ بعداً دوباره امتحان کنید.");
      });
}

// Ends a share in a fixed order: restore the screen, move the picture, share, record, report. It
// runs for failed captures too, since the panel is hidden and sharing_ is set in either case.
void InviteFriends::finish(bool captured, const std::string& tmp, const std::string& file,
                           const std::vector<engine::Node*>& switched_on) {
  // Whatever happened, the screen comes back as it was.
  for (engine::Node* n : switched_on) {
    n->setActive(false);
  }
  for (engine::Node* n : {rootPanel, shade}) {
    if (n) {
      n->setActive(true);
    }
  }
  std::error_code ec;
  if (captured) {
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
      spdlog::warn("invite: the picture could not be kept at {}: {}", file, ec.message());
      // From here on, a picture that could not be moved is treated like a failed capture: nothing
      // is shared and the status asks for another try.
      captured = false;
    }
  }
  // After a successful rename the temporary name no longer exists and this does nothing; otherwise
  // it clears a leftover. The error code overload keeps a failure from throwing.
  std::filesystem::remove(tmp, ec);
  platform::ShareService::Result result;
  const std::string text = ShareMessage();
  if (captured) {
    result = platform::ShareService::current().share({file, text, subject});
  }
  spdlog::info("invite: {}", captured && result.shared ? "shared" : "not shared");
  // The message text is recorded even when nothing was captured, while the file name is then left
  // empty.
  last_ = LastShare{captured ? file : std::string(), text, captured && result.shared,
                    result.text_copied, result.folder_opened};
  tell(statusFor(captured, result));
  sharing_ = false;
}

namespace {

// Builds the dialog's nodes and hands the component pointers to the ones it changes later. The
// button callbacks hold a plain pointer to the component, which belongs to the same node tree as
// the buttons.
std::unique_ptr<engine::Node> makeInviteFriends() {
  constexpr float kWidth = 900.f;
  auto frame = look::makeDialogFrame("InviteFriendsDialog", {kWidth, 1500.f}, "دعوت از دوستان");
  auto& d = frame.root->addComponent<InviteFriends>();
  look::wireClose(frame, d);
  InviteFriends* p = &d;
  engine::Node& panel = *frame.panel;
  look::addText(panel, "Message", "کوئیلو را به دوستانتان معرفی کنید.", {0.f, 400.f},
                {kWidth - 160.f, 80.f}, 46, look::kInk);
  look::addText(panel, "CodeLabel", "کد دعوت شما:", {0.f, 480.f}, {kWidth - 160.f, 80.f}, 46,
                look::kInk);
  // Left empty here; start() writes the code.
  d.codeText = &look::addText(panel, "Code", "", {0.f, 570.f}, {kWidth - 160.f, 110.f}, 58,
                              look::kHeader, true);
  look::addButton(panel, "Share", "فرستادن دعوت", {0.f, 720.f}, {510.f, 170.f},
                  look::ButtonStyle::Primary, [p] { p->OnInviteClick(); });

  look::addText(panel, "FriendLabel", "کد دعوت دوستتان را دارید؟", {0.f, 880.f},
                {kWidth - 160.f, 80.f}, 44, look::kInk);
  auto& field = look::place(panel, "FriendCode", {0.f, 990.f}, {600.f, 120.f});
  field.addComponent<engine::Image>(look::kWhite);
  auto& typed = look::place(field, "Text", {0.f, 60.f}, {560.f, 110.f})
                    .addComponent<engine::Text>("", 50, look::kInk);
  auto& hint = look::addText(field, "Placeholder", "کد دوست", {0.f, 60.f}, {560.f, 110.f}, 46,
                             engine::Color{150, 140, 175, 255});
  auto& input = field.addComponent<engine::InputField>(typed, &hint);
  input.characterLimit = 32;
  d.friendCode = &input;
  look::addButton(panel, "Redeem", "ثبت کد دوست", {0.f, 1130.f}, {450.f, 150.f},
                  look::ButtonStyle::Secondary, [p] { p->OnRedeemClick(); });
  d.statusText = &look::addText(panel, "Status", "", {0.f, 1300.f}, {kWidth - 180.f, 170.f}, 38,
                                look::kInk, false, true);
  d.rootPanel = frame.panel;
  d.shade = frame.root->child("Shade");
  // The root is a member of the frame, not a local variable, so returning it needs an explicit
  // move. Only ownership moves; the nodes pointed to above stay where they are.
  return std::move(frame.root);
}

std::unique_ptr<engine::Node> makeInvitePrize() {
  auto frame = look::makeDialogFrame("InviteFriendsPrizeDialog", {900.f, 780.f},
                                     "جایزه‌ی دعوت", false);
  auto& d = frame.root->addComponent<InviteFriendsPrizeDialog>();
  InviteFriendsPrizeDialog* p = &d;
  look::addText(*frame.panel, "Message", "دوستانتان با کد شما به کوئیلو آمدند!", {0.f, 260.f},
                {740.f, 100.f}, 46, look::kInk);
  // The amount is read once, while the dialog is built, so Settle must have stored it before the
  // dialog is shown.
  look::addText(*frame.panel, "Prize", "+" + std::to_string(InvitationPrize::lastPrize) + " سکه",
                {0.f, 420.f}, {740.f, 140.f}, 80, look::kHeader, true);
  look::addButton(*frame.panel, "Claim", "باشه", {0.f, 640.f}, {360.f, 120.f},
                  look::ButtonStyle::Primary, [p] { p->Claim(); });
  return std::move(frame.root);
}

}  // namespace

// Has to run before either dialog type is shown through its template.
void RegisterOnlineDialogTemplates() {
  DialogTemplates::Register(DialogType::InviteFriends, makeInviteFriends);
  DialogTemplates::Register(DialogType::inviteFriendsPrize, makeInvitePrize);
}

}  // namespace quillo::online
