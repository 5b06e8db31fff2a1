#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

#include "online/playfab_models.hpp"

namespace quillo::online {

// How the exported profile sits in the player's data on the backend. The
// export is Base64-encoded (the values must be plain text and some settings
// hold Persian) and cut into parts that each stay under the backend's limit
// for one value; a header key gives the save number, the parts' count, length
// and digest, and a short summary for the restore question. Header and parts
// always go in one UpdateUserData call, which the backend stores atomically.
struct CloudSaveFormat {
  static constexpr const char* kHeaderKey = "QuilloSave";
  static constexpr const char* kPartPrefix = "QuilloSave.";
  static constexpr std::size_t kPartChars = 9000;
  // With the header, within the backend's ten keys per call and its body limit.
  static constexpr std::size_t kMaxParts = 6;

  // What the player is shown about a copy.
  struct Summary {
    std::int32_t levels = 0;  // levels open to play
    std::int32_t coins = 0;
    std::int32_t stars = 0;  // sum of the level scores
    bool operator==(const Summary&) const = default;
  };
  struct Copy {
    std::uint64_t number = 0;
    Summary summary;
    std::string profile;  // the export's JSON text
  };

  // The keys to write; nullopt when the profile is too big to store.
  static std::optional<std::map<std::string, std::string>> encode(const Copy& copy);
  // The copy in the player's data: nullopt when there is none, the reason
  // when it is unreadable.
  static std::variant<std::nullopt_t, Copy, std::string> decode(
      const std::map<std::string, UserDataRecord>& data);
  // Just the save number of the header (0 when none or unreadable).
  static std::uint64_t numberOf(const std::map<std::string, UserDataRecord>& data);
};

}  // namespace quillo::online
