#pragma once

#include <cstdint>
#include <memory>

#include "engine/component.hpp"
#include "engine/inspector.hpp"
#include "framework/dialog.hpp"

namespace quillo::online {

// The invitation prize: "ReferralPrizeMount" coins (times the start-up
// component's multiplier) for every friend who redeemed the player's code,
// each friend paid for once. The backend counts the friends; the game keeps how
// many it has paid for, so a restart or a second look never pays again.
struct InvitationPrize {
  static constexpr const char* kInvitedFriendsStat = "InvitedFriends";
  static constexpr const char* kPaidKey = "InvitedFriendsPaid";

  // Pays for the friends counted beyond those already paid for; returns the
  // coins granted (0 when there is nothing new or the coin check fails).
  static std::int32_t Settle(std::int32_t invited_friends);
  // The coins of the last settlement that paid, for its dialog.
  static inline std::int32_t lastPrize = 0;
  // Levels this player has completed: an invitation pays the inviter only
  // once the invited friend has played a few.
  static std::int32_t LevelsPlayed();
};

// Once the player is signed in, tells the backend how many levels they have
// played (which may count them for the friend who invited them), then asks how
// many invited friends count for this player, settles the prize and shows it.
class InvitationPrizeCheck : public engine::Component {
 public:
  ~InvitationPrizeCheck() override { state_->alive = false; }
  void awake() override;
  void update() override;

 private:
  struct Shared {
    bool alive = true;
    bool asked = false;
    bool answered = false;
    std::int32_t levels_reported = -1;
    std::int32_t friends = 0;
    std::int32_t paid = 0;
  };
  static void askFriends(const std::shared_ptr<Shared>& st);
  std::shared_ptr<Shared> state_ = std::make_shared<Shared>();
  engine::Inspector::Token token_;
};

// Shows what the invitation prize paid; its buttons only close it.
class InviteFriendsPrizeDialog : public Dialog {
 public:
  void Claim() { Close(); }
};

}  // namespace quillo::online
