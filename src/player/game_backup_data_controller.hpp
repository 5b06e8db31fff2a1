#pragma once

#include <cstdint>

#include "player/game_data.hpp"

namespace quillo {

// A second copy of the player record in the settings stores, rebuilt into the
// record when the save file is missing or unreadable. Scalars go to the
// obscured store, the two per-level arrays to the plain store as Base64 blocks,
// each under the backup key of its field (player/record_fields.hpp). Writes are
// committed with the frame; a value never stored reads as the type's zero.
class GameBackUpDataController {
 public:
  // Stores the whole record as the backup of save number `sequence`.
  static void Write(const GameData& record, std::uint64_t sequence);
  // Returns the record the backup holds (never a first start).
  static GameData Read();

  static bool GetIsGameHaveBackUpData();
  // The number of the save the backup belongs to; the save file carries the
  // same number, so after an interrupted save the newer of the two is known.
  static std::uint64_t GetSaveSequence();

  static constexpr const char* kFlagKey = "IsGameHaveBackUpData_DataBackUp";
  static constexpr const char* kSaveSequenceKey = "SaveSequence_DataBackUp";
};

}  // namespace quillo
