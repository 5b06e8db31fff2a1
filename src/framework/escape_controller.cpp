/*
 * Opens its dialog when a back press can be taken; without a controller none is taken.
 */
#include "framework/escape_controller.hpp"

#include "framework/back_key.hpp"
#include "framework/dialog_controller.hpp"

namespace quillo {

void EscapeController::lateUpdate() {
  if (DialogController::instance && BackKey::take()) {
    DialogController::instance->ShowDialog(backDialog, dialogShow);
  }
}

}  // namespace quillo
