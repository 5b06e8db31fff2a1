#pragma once

#include <functional>
#include <memory>

#include "framework/dialog_type.hpp"

namespace engine {
class Node;
}

namespace quillo {

// Builds a fresh copy of a dialog's object: a node tree with a Dialog
// component on its top node.
using DialogTemplate = std::function<std::unique_ptr<engine::Node>()>;

// The process-wide table of dialog templates by type. Each part of the game
// registers the templates of its own dialogs once at start-up; a scene's
// DialogController may override any of them for that scene.
class DialogTemplates {
 public:
  // Sets the template of a type (replacing an earlier one).
  static void Register(DialogType type, DialogTemplate make);
  static void Unregister(DialogType type);
  // Returns the template, or null when the type has none.
  static const DialogTemplate* Find(DialogType type);
  static bool Has(DialogType type) { return Find(type) != nullptr; }
};

}  // namespace quillo
