#pragma once

#include <span>
#include <string>
#include <vector>

namespace quillo {

// The puzzle's per-level data in the settings stores: furthest unlocked level,
// wheel order, extra words, in-level progress, hint counts and the notification
// switches. Key names are fixed because existing profiles hold them.
class Prefs {
 public:
  // Furthest unlocked world, sub-world and level: read from the store once per
  // process into GameState, written to both.
  static int unlockedWorld();
  static void setUnlockedWorld(int value);
  static int unlockedSubWorld();
  static void setUnlockedSubWorld(int value);
  static int unlockedLevel();
  static void setUnlockedLevel(int value);

  static int totalExtraAdded();
  static void setTotalExtraAdded(int value);

  // In-level progress of the frontier level; an empty array is not stored.
  static std::vector<std::string> levelProgress();
  static bool setLevelProgress(std::span<const std::string> value);

  static bool isNoti1Enabled();
  static void setNoti1Enabled(bool on);
  static bool isNoti2Enabled();
  static void setNoti2Enabled(bool on);

  // Wheel order of a level: the wheel slots' letter indexes.
  static std::vector<int> GetPanWordIndexes(int world, int subWorld, int level);
  static void SetPanWordIndexes(int world, int subWorld, int level, std::span<const int> indexes);

  static bool SetLevelExtraWords(int world, int subWorld, int level,
                                 std::span<const std::string> words);
  static std::vector<std::string> GetLevelExtraWords(int world, int subWorld, int level);
  static bool SetLevelFindedExtraWords(int world, int subWorld, int level,
                                       std::span<const std::string> words);
  static std::vector<std::string> GetLevelFindedExtraWords(int world, int subWorld, int level);
  static bool SetGlobalExtraWords(int world, int subWorld, std::span<const std::string> words);
  static std::vector<std::string> GetGlobalExtraWords(int world, int subWorld);

  static void AddToNumHint(int world, int subWorld, int level);
  static int GetNumHint(int world, int subWorld, int level);

  // Returns true when the current level is the furthest unlocked one.
  static bool IsLastLevel();

  // Key names, for tools and tests.
  static std::string PanWordIndexesKey(int world, int subWorld, int level);
  static std::string LevelExtraWordsKey(int world, int subWorld, int level);
  static std::string LevelFindedExtraWordsKey(int world, int subWorld, int level);
  static std::string GlobalExtraWordsKey(int world, int subWorld);
  static std::string NumHintKey(int world, int subWorld, int level);
};

}  // namespace quillo
