#pragma once

#include <utility>
#include <vector>

namespace engine {
class Node;
}

namespace quillo {

// Makes a dialog's message read whole at the player's text size: when the
// "Message" text on the panel needs more height than its box, the panel grows
// (up to what the screen holds), the box with it, and whatever sits below the
// message moves down; the frame's title ribbon keeps its place on the art.
// What still does not fit is left to the text's own shrinking. Each fit starts
// again from the template's layout, so it can run at every show.
class MessageFit {
 public:
  void apply(engine::Node& dialog_root);

 private:
  struct Base {
    engine::Node* panel = nullptr;
    engine::Node* message = nullptr;
    engine::Node* header = nullptr;
    engine::Node* title = nullptr;
    bool framed = false;
    float panel_h = 0.f;
    float message_y = 0.f, message_h = 0.f;
    float header_y = 0.f, header_h = 0.f;
    float title_y = 0.f, title_h = 0.f;
    std::vector<std::pair<engine::Node*, float>> below;
  };
  bool capture(engine::Node& dialog_root);
  void restore();

  bool captured_ = false;
  Base base_;
};

}  // namespace quillo
