#pragma once

#include <functional>
#include <string>
#include <vector>

#include "online/playfab_client.hpp"

namespace quillo::online {

// The two steps a screen runs after a successful device login.
enum class LoginStep {
  NameAndId,  // new backend id: derive and send a display name, store the id
  Avatar,     // no avatar yet: draw one of four, store it, send it
};

// The device login every online screen runs by itself when it opens: log in with
// this installation's device id (creating the account if needed), then make sure
// the player has a stored id, a display name and an avatar. The id and avatar are
// stored before the backend confirms them, so a failed name or avatar update is
// not retried by later logins. The callbacks run later from the transport's poll;
// a caller that may be gone by then (a closed panel) guards them itself, e.g.
// with a weak pointer to its own state.
class DeviceLogin {
 public:
  struct Options {
    std::vector<LoginStep> steps;
    // Runs after the steps (the caller's next step).
    std::function<void(const LoginResult&)> next;
    // Runs when the login itself fails.
    PlayFabFailure failed;
    // Runs when the backend confirms a new display name.
    std::function<void(const std::string&)> name_confirmed;
    // Draws the avatar number 1-4; uniform random when empty.
    std::function<int()> pick_avatar;
    // The device id; platform::DeviceId when empty.
    std::string device_id;
  };

  // Starts the login; everything else happens in later callbacks.
  static void run(PlayFabClient& client, Options options);

  // Returns the name a player has until they pick one: «بازیکن» and a
  // six-digit number (Persian digits) drawn from the backend id, so the same
  // id always gets the same name. Empty for an empty id.
  static std::string displayNameFromId(const std::string& playfab_id);
  // The shown name: the chosen one, else the default of the id.
  static std::string shownName(const std::string& chosen, const std::string& playfab_id);

  // Stored values (obscured store), the keys the economy settings define.
  static constexpr const char* kPlayerReferralId = "PlayerReferralId";
  static constexpr const char* kPlayerDisplayName = "PlayerDisplayName";
  static constexpr const char* kUserAvatarNum = "UserAvatarNum";
};

}  // namespace quillo::online
