#pragma once

#include "engine/component.hpp"
#include "engine/inspector.hpp"

namespace quillo::wordstack {

// Publishes the mode under "wordstack" in the driver's state while the scene
// lives: the screen, the level, the board rows, the words that can be read
// with their cells, found words, hints, coins and the panel.
class WordStackStatePublisher : public engine::Component {
 public:
  void awake() override;

 private:
  engine::Inspector::Token token_;
};

// Publishes the driver commands {"cmd":"select","from":[row,col],"to":[row,col]}
// (a drag from one tile to another, row 0 at the bottom) and
// {"cmd":"ws_level","level":N} (opens an unlocked level). Lives for the rest of
// the process.
void RegisterWordStackDriverCommands();

}  // namespace quillo::wordstack
