/*
 * Keeps one process-wide slot per dialog type; registering, clearing and finding check the type's
 * range first, so an unknown type is ignored or yields null.
 */
#include "framework/dialog_templates.hpp"

#include <array>

namespace quillo {
namespace {

std::array<DialogTemplate, kDialogTypeCount>& table() {
  // A function-local static is built on first use, so registering works even during another file's
  // static initialisation.
  static std::array<DialogTemplate, kDialogTypeCount> templates;
  return templates;
}

bool inRange(DialogType type) {
  auto i = static_cast<int>(type);
  return i >= 0 && i < kDialogTypeCount;
}

}  // namespace

void DialogTemplates::Register(DialogType type, DialogTemplate make) {
  if (inRange(type)) {
    table()[static_cast<std::size_t>(type)] = std::move(make);
  }
}

void DialogTemplates::Unregister(DialogType type) {
  if (inRange(type)) {
    table()[static_cast<std::size_t>(type)] = nullptr;
  }
}

const DialogTemplate* DialogTemplates::Find(DialogType type) {
  if (!inRange(type)) {
    return nullptr;
  }
  const DialogTemplate& t = table()[static_cast<std::size_t>(type)];
  return t ? &t : nullptr;
}

}  // namespace quillo
