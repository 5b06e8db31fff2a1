#pragma once

#include <memory>

#include "framework/dialog.hpp"

namespace engine {
class Node;
}

namespace quillo::social {

// Offered from the profile in the word-stack scene: the level only rises on
// the map, so it asks whether to go there.
class PromoteQuitStoryDialog : public Dialog {
 public:
  void ClosePanel() { Close(); }
  void ReturnToMap();
};

std::unique_ptr<engine::Node> makePromoteQuitStoryDialog();

// Shows it over the profile, as the word-stack scene's own dialog.
void ShowPromoteQuitStory();

}  // namespace quillo::social
