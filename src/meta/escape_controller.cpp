/*
 * Turns a back key press into backDialog, leaving the press untaken when no DialogController
 * exists.
 */
#include "meta/escape_controller.hpp"

#include "meta/back_key.hpp"
#include "meta/dialog_controller.hpp"

namespace quillo {

void EscapeController::lateUpdate() {
  if (DialogController::instance && BackKey::take()) {
    DialogController::instance->ShowDialog(backDialog, dialogShow);
  }
}

}  // namespace quillo
