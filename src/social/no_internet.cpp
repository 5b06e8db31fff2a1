#include "social/no_internet.hpp"

#include "framework/dialog_controller.hpp"

namespace quillo::social {

bool ShowNoInternetOnce() {
  DialogController* dc = DialogController::instance;
  if (!dc) {
    return false;
  }
  for (const Dialog* d : dc->dialogs()) {
    if (d && d->dialogType == DialogType::NoInternet) {
      return false;
    }
  }
  if (dc->current && dc->current->dialogType == DialogType::NoInternet) {
    return false;
  }
  // The network dialog sounds the alert as it appears.
  dc->ShowDialog(DialogType::NoInternet, DialogShow::STACK);
  return true;
}

}  // namespace quillo::social
