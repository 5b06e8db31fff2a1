#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/inspector.hpp"
#include "framework/dialog.hpp"
#include "framework/dialog_templates.hpp"
#include "framework/dialog_type.hpp"

namespace quillo {

// The dialog manager of a scene: makes dialogs from their templates, keeps the
// stack of the ones it shows, applies each DialogShow option to the dialog that
// is up, brings the dialog beneath back when the top one closes, and lets the
// top dialog take the back key. One per scene; the scene's end takes it and
// every dialog with it. Publishes the stack to the headless driver as
// state["dialogs"], bottom first, and the driver command "show_dialog"
// ({"type": name or value, "option": DialogShow name}) that opens one.
class DialogController : public engine::Component {
 public:
  // The controller of the active scene (the last one that woke).
  static inline DialogController* instance = nullptr;

  // The dialog on top, or null.
  Dialog* current = nullptr;
  // Scene overrides of the process-wide templates, by type value.
  std::array<DialogTemplate, kDialogTypeCount> baseDialogs;
  // Run after any dialog is shown through the manager.
  std::function<void()> onDialogsOpened;
  // Run when the last stacked dialog has closed.
  std::function<void()> onDialogsClosed;

  DialogController();
  ~DialogController() override;

  // Makes a dialog of the type, inactive and not yet shown; null (logged) when
  // the type has no template.
  Dialog* GetDialog(DialogType type);
  void ShowDialog(DialogType type, DialogShow option);
  void ShowDialog(int type);
  void ShowDialog(Dialog* dialog, DialogShow option);
  YesNoDialog* ShowYesNoDialog(std::string_view title, std::string_view content,
                               std::function<void()> onYesListener,
                               std::function<void()> onNoListenter, DialogShow option);
  OkDialog* ShowOkDialog(std::string_view title, std::string_view content,
                         std::function<void()> onOkListener, DialogShow option);
  void CloseCurrentDialog();
  void CloseDialog(DialogType type);
  bool IsDialogShowing() const { return current != nullptr; }
  bool IsDialogShowing(DialogType type) const {
    return current != nullptr && current->dialogType == type;
  }

  // The stack, bottom first.
  const std::vector<Dialog*>& dialogs() const { return dialogs_; }
  // Type names of the stack, bottom first, and of an unstacked dialog on top.
  std::vector<std::string> dialogNames() const;

  // Static forms that do nothing when the scene has no manager.
  static bool AnyDialogShowing();

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void track(Dialog& dialog, bool stacked);
  void onDialogClosed(Dialog& dialog);
  void onDialogGone(Dialog* dialog);
  nlohmann::json showFromDriver(const nlohmann::json& cmd);

  std::vector<Dialog*> dialogs_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  engine::Inspector::Token token_;
  engine::Inspector::Token command_;
};

}  // namespace quillo
