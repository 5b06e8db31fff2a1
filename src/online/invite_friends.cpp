#include "online/invite_friends.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_look.hpp"
#include "framework/dialog_templates.hpp"
#include "framework/persian_label.hpp"
#include "framework/sound.hpp"
#include "platform/data_paths.hpp"
#include "platform/share_service.hpp"
#include "player/currency_handler.hpp"

namespace quillo::online {
namespace {

constexpr const char* kNoCode = "هنوز کدی ندارید";

std::string statusFor(bool captured, const platform::ShareService::Result& r) {
  if (!captured) {
    return "گرفتن تصویر نشد؛ دوباره امتحان کنید.";
  }
  if (!r.shared) {
    return "فرستادن دعوت نشد؛ دوباره امتحان کنید.";
  }
  if (r.text_copied && r.folder_opened) {
    return "متن دعوت کپی شد و پوشه‌ی تصویر باز شد؛ آن‌ها را برای دوستانتان "
           "بفرستید.";
  }
  if (r.text_copied) {
    return "متن دعوت کپی شد؛ تصویرش در پوشه‌ی بازی ذخیره "
           "شد.";
  }
  if (r.folder_opened) {
    return "پوشه‌ی تصویر دعوت باز شد؛ آن را برای دوستانتان "
           "بفرستید.";
  }
  return "تصویر و متن دعوت آماده‌ی فرستادن است.";
}

}  // namespace

engine::FrameBand InviteBand(float hieght, float width) {
  // Measured from the bottom edge upwards; the frame's rows count from the top.
  return engine::FrameBand{1.f - hieght - width, width};
}

InviteFriends::InviteFriends() = default;
InviteFriends::~InviteFriends() {
  *alive_ = false;
}

std::string InviteFriends::ShareMessage() const {
  return message + " " + CurrencyHandler::GetPlayerReferral();
}

void InviteFriends::awake() {
  Dialog::awake();
  instance = this;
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
  });
}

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
  app->requestFrameCapture(tmp, InviteBand(hieght, width),
                           [this, alive = alive_, tmp, file, switched_on](bool ok) {
                             if (*alive) {
                               finish(ok, tmp, file, switched_on);
                             }
                           });
}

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
      captured = false;
    }
  }
  std::filesystem::remove(tmp, ec);
  platform::ShareService::Result result;
  const std::string text = ShareMessage();
  if (captured) {
    result = platform::ShareService::current().share({file, text, subject});
  }
  spdlog::info("invite: {}", captured && result.shared ? "shared" : "not shared");
  last_ = LastShare{captured ? file : std::string(), text, captured && result.shared,
                    result.text_copied, result.folder_opened};
  if (statusText) {
    setPersianText(*statusText, statusFor(captured, result));
  }
  sharing_ = false;
}

namespace {

std::unique_ptr<engine::Node> makeInviteFriends() {
  constexpr float kWidth = 900.f;
  auto frame = look::makeDialogFrame("InviteFriendsDialog", {kWidth, 1000.f}, "دعوت از دوستان");
  auto& d = frame.root->addComponent<InviteFriends>();
  look::wireClose(frame, d);
  InviteFriends* p = &d;
  engine::Node& panel = *frame.panel;
  look::addText(panel, "Message", "کوئیلو را به دوستانتان معرفی کنید.", {0.f, 250.f},
                {kWidth - 160.f, 80.f}, 46, look::kInk);
  look::addText(panel, "CodeLabel", "کد دعوت شما:", {0.f, 330.f}, {kWidth - 160.f, 80.f}, 46,
                look::kInk);
  d.codeText = &look::addText(panel, "Code", "", {0.f, 420.f}, {kWidth - 160.f, 110.f}, 58,
                              look::kHeader, true);
  d.statusText = &look::addText(panel, "Status", "", {0.f, 600.f}, {kWidth - 160.f, 180.f}, 40,
                                look::kInk, false, true);
  look::addButton(panel, "Share", "فرستادن دعوت", {0.f, 800.f}, {510.f, 170.f},
                  look::ButtonStyle::Primary, [p] { p->OnInviteClick(); });
  d.rootPanel = frame.panel;
  d.shade = frame.root->child("Shade");
  return std::move(frame.root);
}

}  // namespace

void RegisterOnlineDialogTemplates() {
  DialogTemplates::Register(DialogType::InviteFriends, makeInviteFriends);
}

}  // namespace quillo::online
