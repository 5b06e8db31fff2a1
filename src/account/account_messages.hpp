#pragma once

#include <string>

#include "online/playfab_controller.hpp"

namespace quillo::account {

// The sentence a player reads after an account operation, and whether it
// reports a failure (shown in the warning colour).
struct AccountMessage {
  std::string text;
  bool error = false;
};

// Returns what to tell the player about an outcome. Each refusal the backend
// names gets its own sentence; no answer at all is the no-internet message.
AccountMessage messageFor(const online::AccountOutcome& outcome);

// The no-internet sentence of the game's no-internet dialog, in one paragraph.
extern const char* const kNoInternet;

}  // namespace quillo::account
