#include "social/promote_quit_story_dialog.hpp"

#include "engine/node.hpp"
#include "engine/ui/text.hpp"
#include "framework/dialog_controller.hpp"
#include "framework/dialog_look.hpp"
#include "framework/scene_loading.hpp"
#include "framework/scene_table.hpp"
#include "framework/sound.hpp"

namespace quillo::social {

void PromoteQuitStoryDialog::ReturnToMap() {
  Sound::Effect(Sound::Others::Button);
  CUtils::LoadScene(kLevelMapScene, true);
  Close();
}

std::unique_ptr<engine::Node> makePromoteQuitStoryDialog() {
  auto frame =
      look::makeDialogFrame("PromoteQuitStoryDialog", {900.f, 820.f}, "رفتن به نقشه", false);
  auto& d = frame.root->addComponent<PromoteQuitStoryDialog>();
  PromoteQuitStoryDialog* p = &d;
  look::addText(*frame.panel, "Message",
                "مرحله‌ی شما با بازی در نقشه بالا می‌رود. به "
                "نقشه‌ی "
                "مرحله‌ها می‌روید؟",
                {0.f, 360.f}, {740.f, 260.f}, 44, look::kInk, false, true);
  // Going on the right, where a reader of Persian looks first.
  look::addButton(*frame.panel, "Map", "رفتن به نقشه", {190.f, 680.f}, {340.f, 130.f},
                  look::ButtonStyle::Primary, [p] { p->ReturnToMap(); });
  look::addButton(*frame.panel, "Stay", "می‌مانم", {-190.f, 680.f}, {340.f, 130.f},
                  look::ButtonStyle::Secondary, [p] {
                    p->PlayButton();
                    p->ClosePanel();
                  });
  return std::move(frame.root);
}

void ShowPromoteQuitStory() {
  DialogController* dc = DialogController::instance;
  // Without a controller the request is dropped, not kept for later.
  if (!dc) {
    return;
  }
  // The story's quit dialog has this type on the map; here it is this one.
  dc->baseDialogs[static_cast<std::size_t>(DialogType::quitStory)] = makePromoteQuitStoryDialog;
  dc->ShowDialog(DialogType::quitStory, DialogShow::STACK);
}

}  // namespace quillo::social
