#pragma once

#include <string>

#include "platform/obscured.hpp"

namespace quillo {

// Which level is being played and the cached furthest unlocked one. Lives for
// the whole process and survives scene changes; -1 in an unlocked field means
// the stored value has not been read yet.
struct GameState {
  static inline platform::ObscuredInt currentWorld{0};
  static inline platform::ObscuredInt currentSubWorld{0};
  static inline platform::ObscuredInt currentLevel{0};
  static inline platform::ObscuredString currentSubWorldName{"Subworld name"};
  static inline platform::ObscuredInt unlockedWorld{-1};
  static inline platform::ObscuredInt unlockedSubWord{-1};
  static inline platform::ObscuredInt unlockedLevel{-1};

  // Puts every field back to its start-of-process value (a new profile, tests).
  static void Reset();
};

// Flags one scene leaves for the next.
struct SceneStatus {
  static inline bool isGameLoadAfterWinLevel = false;
  static inline bool isGameLoadFromLastLevel = false;
  static inline bool isGameLoadAfterPause = false;
  static inline int winLevelNum = 0;
  static inline int curLevelNum = 0;

  // Clears the three flags, as the component does when it wakes.
  static void Awake();
};

// The fixed table of level counts: one world with one sub-world.
class LevelCounts {
 public:
  static constexpr int kLevelsInWorld0SubWorld0 = 420;
  // Returns the number of levels of a sub-world; 0 for one that does not exist.
  static int GetNumLevels(int world, int subWorld);
  // Returns the number of levels of the whole game.
  static int TotalLevels() { return GetNumLevels(0, 0); }
};

}  // namespace quillo
