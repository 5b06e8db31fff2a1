#include "framework/dialog_controller.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "framework/back_key.hpp"
#include "framework/dialog_look.hpp"

namespace quillo {

DialogController::DialogController() = default;

DialogController::~DialogController() {
  *alive_ = false;
}

// The last controller to wake becomes instance. Both inspector callbacks capture this, which is
// why their tokens are members and are reset in onDestroy.
void DialogController::awake() {
  instance = this;
  token_ = engine::Inspector::shared().addStateProvider([this](nlohmann::json& state) {
    nlohmann::json names = nlohmann::json::array();
    for (const auto& n : dialogNames()) {
      names.push_back(n);
    }
    state["dialogs"] = names;
  });
  command_ = engine::Inspector::shared().addCommand(
      "show_dialog", [this](const nlohmann::json& cmd) { return showFromDriver(cmd); });
}

nlohmann::json DialogController::showFromDriver(const nlohmann::json& cmd) {
  auto fail = [](std::string why) {
    return nlohmann::json{{"ok", false}, {"error", std::move(why)}};
  };
  std::optional<DialogType> type;
  if (auto it = cmd.find("type"); it != cmd.end() && it->is_string()) {
    type = dialogTypeFromName(it->get<std::string>());
  } else if (it != cmd.end()) {
    if (const auto value = engine::boundedInt(*it, 0, 1000)) {
      type = dialogTypeFromValue(static_cast<int>(*value));
    }
  }
  if (!type) {
    return fail("show_dialog needs a \"type\": a dialog type's name or value");
  }
  DialogShow option = DialogShow::REPLACE_CURRENT;
  if (auto it = cmd.find("option"); it != cmd.end()) {
    bool known = false;
    for (int i = 0; i <= static_cast<int>(DialogShow::OVER_CURRENT); ++i) {
      auto o = static_cast<DialogShow>(i);
      if (it->is_string() && dialogShowName(o) == it->get<std::string>()) {
        option = o;
        known = true;
      }
    }
    if (!known) {
      return fail("unknown \"option\"; use a DialogShow name such as STACK");
    }
  }
  Dialog* dialog = GetDialog(*type);
  if (!dialog) {
    return fail("no template for the dialog " + std::string(dialogTypeName(*type)));
  }
  ShowDialog(dialog, option);
  nlohmann::json names = nlohmann::json::array();
  for (const auto& n : dialogNames()) {
    names.push_back(n);
  }
  return {{"ok", true}, {"dialogs", names}};
}

// The flag falls first, so dialogs destroyed after this controller no longer call back into it.
// Clearing the stack destroys no dialog; their nodes belong to the scene tree.
void DialogController::onDestroy() {
  *alive_ = false;
  if (instance == this) {
    instance = nullptr;
  }
  token_ = {};
  command_ = {};
  dialogs_.clear();
  current = nullptr;
}

bool DialogController::AnyDialogShowing() {
  return instance && instance->IsDialogShowing();
}

Dialog* DialogController::GetDialog(DialogType type) {
  auto i = static_cast<int>(type);
  if (i < 0 || i >= kDialogTypeCount) {
    spdlog::warn("dialogs: dialog type {} does not exist; nothing is shown", i);
    return nullptr;
  }
  // A template set for this scene wins over the process-wide one.
  const DialogTemplate* make = baseDialogs[static_cast<std::size_t>(i)]
                                   ? &baseDialogs[static_cast<std::size_t>(i)]
                                   : DialogTemplates::Find(type);
  if (!make) {
    spdlog::warn("dialogs: no template for the dialog {} ({}) yet; nothing is shown",
                 dialogTypeName(type), i);
    return nullptr;
  }
  std::unique_ptr<engine::Node> made = (*make)();
  Dialog* dialog = made ? made->getComponent<Dialog>() : nullptr;
  if (!dialog) {
    spdlog::error("dialogs: the template of {} made no dialog; nothing is shown",
                  dialogTypeName(type));
    return nullptr;
  }
  dialog->dialogType = type;
  // Deactivated before it joins the tree, so it stays out of sight until Show activates it.
  made->setActive(false);
  engine::Node& placed = node().root().adopt(std::move(made));
  placed.sortingOrder = kDialogSortingOrder;
  return dialog;
}

void DialogController::ShowDialog(DialogType type, DialogShow option) {
  // A failed GetDialog hands on null, which the overload ignores.
  ShowDialog(GetDialog(type), option);
}

void DialogController::ShowDialog(int type) {
  auto t = dialogTypeFromValue(type);
  if (!t) {
    spdlog::warn("dialogs: dialog type {} does not exist; nothing is shown", type);
    return;
  }
  ShowDialog(*t, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

void DialogController::ShowDialog(Dialog* dialog, DialogShow option) {
  if (!dialog) {
    return;
  }
  // With nothing up, the option matters only for whether the new dialog is stacked.
  if (current) {
    switch (option) {
      case DialogShow::DONT_SHOW_IF_OTHERS_SHOWING:
        // The dialog was already made and sits in the tree, so turning it down means destroying
        // it.
        dialog->node().destroy();
        return;
      case DialogShow::REPLACE_CURRENT:
        // Pops it and brings back the one beneath, if any.
        current->Close();
        break;
      case DialogShow::STACK:
        current->Hide();
        break;
      // Both leave the current dialog active beneath the new one; they differ in that
      // SHOW_PREVIOUS keeps the new one off the stack.
      case DialogShow::SHOW_PREVIOUS:
      case DialogShow::OVER_CURRENT:
        break;
    }
  }
  // After REPLACE_CURRENT this overwrites the dialog that Close has just brought back. With A and
  // B stacked and C replacing B, the stack goes from [A, B] to [A] and then to [A, C].
  current = dialog;
  bool stacked = option != DialogShow::SHOW_PREVIOUS;
  track(*dialog, stacked);
  if (stacked) {
    dialogs_.push_back(dialog);
  }
  dialog->Show();
  if (onDialogsOpened) {
    onDialogsOpened();
  }
}

void DialogController::track(Dialog& dialog, bool stacked) {
  // Each handler holds the flag weakly and checks it twice: lock fails once the controller is
  // freed, and the value is false between onDestroy and that moment.
  std::weak_ptr<bool> alive = alive_;
  // An unstacked dialog gets no close handler, so it stays current until its node is destroyed and
  // onDialogGone moves on.
  if (stacked) {
    dialog.onDialogClosed.Add([this, alive](Dialog& d) {
      if (auto a = alive.lock(); a && *a) {
        onDialogClosed(d);
      }
    });
  }
  // The pointer serves only for comparison in onDialogGone, which runs while the dialog is being
  // destroyed.
  Dialog* d = &dialog;
  dialog.onDialogCompleteClosed.Add([this, alive, d] {
    if (auto a = alive.lock(); a && *a) {
      onDialogGone(d);
    }
  });
}

void DialogController::onDialogClosed(Dialog& dialog) {
  // A dialog closing beneath the top changes nothing yet; its entry stays in the stack until
  // onDialogGone removes it.
  if (&dialog != current) {
    return;
  }
  // Cleared before the callbacks, so a dialog opened from onDialogsClosed finds nothing up.
  current = nullptr;
  std::erase(dialogs_, &dialog);
  // The two branches exclude each other: if onDialogsClosed itself opens a dialog, the stack is no
  // longer empty, but that dialog is not shown a second time.
  if (onDialogsClosed && dialogs_.empty()) {
    onDialogsClosed();
  } else if (!dialogs_.empty()) {
    current = dialogs_.back();
    current->Show();
    if (onDialogsOpened) {
      onDialogsOpened();
    }
  }
}

void DialogController::onDialogGone(Dialog* dialog) {
  // For a stacked dialog that closed normally this finds nothing, as onDialogClosed has already
  // removed it.
  std::erase(dialogs_, dialog);
  if (current != dialog) {
    return;
  }
  // A dialog the manager does not stack, or one destroyed without closing:
  // the top of the stack is current again, and is brought back if it was
  // hidden under the one that went.
  current = dialogs_.empty() ? nullptr : dialogs_.back();
  // A dialog left active under a SHOW_PREVIOUS one still has isShowing set and needs no second
  // Show; one hidden by STACK has it cleared.
  if (current && !current->isShowing) {
    current->Show();
  }
}

YesNoDialog* DialogController::ShowYesNoDialog(std::string_view title, std::string_view content,
                                               std::function<void()> onYesListener,
                                               std::function<void()> onNoListenter,
                                               DialogShow option) {
  Dialog* made = GetDialog(DialogType::YesNo);
  auto* dialog = dynamic_cast<YesNoDialog*>(made);
  // Reached both when no dialog was made and when the template made another class; only the second
  // leaves a node to destroy.
  if (!dialog) {
    if (made) {
      spdlog::error("dialogs: the YesNo template is not a yes/no dialog");
      made->node().destroy();
    }
    return nullptr;
  }
  // Texts and callbacks go in before ShowDialog, so handlers of the opened events see a finished
  // dialog.
  dialog->SetTitle(title);
  dialog->SetMessage(content);
  dialog->onYesClick = std::move(onYesListener);
  dialog->onNoClick = std::move(onNoListenter);
  ShowDialog(dialog, option);
  return dialog;
}

OkDialog* DialogController::ShowOkDialog(std::string_view title, std::string_view content,
                                         std::function<void()> onOkListener, DialogShow option) {
  Dialog* made = GetDialog(DialogType::Ok);
  auto* dialog = dynamic_cast<OkDialog*>(made);
  if (!dialog) {
    if (made) {
      spdlog::error("dialogs: the Ok template is not an ok dialog");
      made->node().destroy();
    }
    return nullptr;
  }
  dialog->SetTitle(title);
  dialog->SetMessage(content);
  dialog->onOkClick = std::move(onOkListener);
  ShowDialog(dialog, option);
  return dialog;
}

void DialogController::CloseCurrentDialog() {
  if (current) {
    current->Close();
  }
}

void DialogController::CloseDialog(DialogType type) {
  // Looks at the top only; a dialog of this type lower in the stack stays.
  if (current && current->dialogType == type) {
    current->Close();
  }
}

std::vector<std::string> DialogController::dialogNames() const {
  std::vector<std::string> names;
  for (const Dialog* d : dialogs_) {
    names.emplace_back(dialogTypeName(d->dialogType));
  }
  if (current && std::find(dialogs_.begin(), dialogs_.end(), current) == dialogs_.end()) {
    names.emplace_back(dialogTypeName(current->dialogType));
  }
  return names;
}

void DialogController::update() {
  // take comes last because it uses up the press: with no dialog up, or one that has enableEscape
  // off, the press is left for other handlers.
  if (!current || !current->enableEscape || !BackKey::take()) {
    return;
  }
  current->Close();
}

}  // namespace quillo
