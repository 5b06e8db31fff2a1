#include "online/privacy_dialog.hpp"

#include <memory>
#include <string>

#include <spdlog/spdlog.h>

#include "engine/node.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/dialog_templates.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_table.hpp"
#include "online/playfab_client.hpp"
#include "online/playfab_controller.hpp"
#include "platform/data_paths.hpp"
#include "player/device_data_erase.hpp"

namespace quillo::online {
namespace {

constexpr const char* kNote =
    "کوئیلو پیشرفت شما را، یعنی مرحله‌ها و ستاره‌ها و سکه‌ها و تنظیمات، روی همین "
    "دستگاه "
    "در پوشه‌ی داده‌های بازی نگه می‌دارد.\n"
    "به سرور بازی فقط این‌ها می‌رود: شناسه‌ای تصادفی برای این دستگاه، نام و تصویری "
    "که "
    "برای جدول‌ها برمی‌گزینید، امتیازهای جدول و لیگ، واژه‌هایی که گزارش می‌کنید، و "
    "اگر "
    "با ایمیل وارد شوید، ایمیل شما و نسخه‌ای از "
    "پیشرفتتان.\n"
    "این داده‌ها به کس دیگری داده نمی‌شود.";

bool emailSession() {
  const PlayFabController* c = PlayFabController::PFC;
  return c != nullptr && c->session() == AccountSession::Email;
}

void askToDelete() {
  DialogController* dialogs = DialogController::instance;
  if (dialogs == nullptr) {
    return;
  }
  std::string question =
      "همه‌ی پیشرفت، سکه‌ها و تنظیمات این دستگاه پاک می‌شود و بازی از نو شروع می‌شود. "
      "این "
      "کار برگشت ندارد.";
  if (emailSession()) {
    question +=
        " از حساب ایمیل هم بیرون می‌آیید؛ پیشرفتی که با حسابتان روی سرور ذخیره شده "
        "سر "
        "جایش می‌ماند.";
  }
  question += " پاک شود؟";
  dialogs->ShowYesNoDialog(
      "پاک کردن داده‌ها", question, [] { DeleteThisDevicesData(); }, nullptr,
      DialogShow::STACK);
}

std::unique_ptr<engine::Node> makePrivacy() {
  constexpr float kWidth = 900.f;
  auto frame = look::makeDialogFrame("PrivacyDialog", {kWidth, 1300.f}, "حریم خصوصی");
  auto& d = frame.root->addComponent<Dialog>();
  look::wireClose(frame, d);
  engine::Node& panel = *frame.panel;
  auto& note = look::addText(panel, "Message", kNote, {0.f, 620.f}, {kWidth - 160.f, 820.f}, 42,
                             look::kInk, false, true);
  note.setLineSpacing(1.25f);
  note.setBestFit(true, 28);
  look::addButton(panel, "DeleteData", "پاک کردن داده‌های من", {0.f, 1160.f},
                  {560.f, 130.f}, look::ButtonStyle::Danger, [p = &d] {
                    p->PlayButton();
                    askToDelete();
                  });
  return std::move(frame.root);
}

}  // namespace

void DeleteThisDevicesData() {
  if (emailSession()) {
    PlayFabController::PFC->LogOut();
  }
  if (auto error = eraseDeviceData(platform::DataPaths::dataDir())) {
    spdlog::error("privacy: this device's data could not be erased: {}", *error);
    if (DialogController* dialogs = DialogController::instance) {
      dialogs->ShowOkDialog(
          "پاک کردن داده‌ها",
          "پاک کردن داده‌ها نشد؛ دوباره امتحان کنید.", nullptr,
          DialogShow::STACK);
    }
    return;
  }
  // The next sign-in is a new device's, with the new device id.
  playFab().forgetSession();
  spdlog::info("privacy: this device's data was erased at the player's request");
  CUtils::LoadScene(kIntroScene, true);
}

void RegisterPrivacyDialogTemplate() {
  DialogTemplates::Register(DialogType::Privacy, makePrivacy);
}

}  // namespace quillo::online
