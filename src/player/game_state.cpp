/*
 * Gives the level position and scene flags their start values and answers how many levels a
 * sub-world has.
 */
#include "player/game_state.hpp"

namespace quillo {

void GameState::Reset() {
  currentWorld = 0;
  currentSubWorld = 0;
  currentLevel = 0;
  currentSubWorldName = "Subworld name";
  // With -1 back in the cache, the Prefs getters read the store again on their next call.
  unlockedWorld = -1;
  unlockedSubWord = -1;
  unlockedLevel = -1;
}

void SceneStatus::Awake() {
  isGameLoadAfterWinLevel = false;
  isGameLoadFromLastLevel = false;
  isGameLoadAfterPause = false;
}

int LevelCounts::GetNumLevels(int world, int subWorld) {
  return world == 0 && subWorld == 0 ? kLevelsInWorld0SubWorld0 : 0;
}

}  // namespace quillo
