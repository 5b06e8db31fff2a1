#pragma once

#include "engine/component.hpp"
#include "framework/dialog_type.hpp"

namespace quillo {

// Shows its dialog on the back key, whatever is showing. A dialog that closes
// on the key takes the press first, so one press never does both.
class EscapeController : public engine::Component {
 public:
  EscapeController(DialogType back_dialog, DialogShow show)
      : backDialog(back_dialog), dialogShow(show) {}
  DialogType backDialog;
  DialogShow dialogShow;

  void lateUpdate() override;
};

}  // namespace quillo
