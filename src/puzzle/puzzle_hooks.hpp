#pragma once

#include <functional>
#include <string_view>

namespace quillo {

struct GameLevel;

// What the puzzle needs from the layers above it (dialogs, sound, scene flow,
// ads) without depending on them: the scene-flow code sets these when it
// starts. An unset hook falls back to something harmless, noted per hook.
struct PuzzleHooks {
  // Plays a one-shot clip by its Sound.Others name ("Win", "vortex", ...); unset: silent.
  static inline std::function<void(std::string_view clip, float volume)> playSound;
  // Plays the wheel's connect clip for a selection of `letters` letters; unset: silent.
  static inline std::function<void(int letters)> playConnectClip;
  // True while a dialog is on screen; unset: none is.
  static inline std::function<bool()> isDialogShowing;
  // True while a rewarded video is on screen; unset: none is.
  static inline std::function<bool()> isRewardedVideoShowing;
  // Opens the pause dialog; unset: logged.
  static inline std::function<void()> showPauseDialog;
  // Opens the level-complete dialog; unset: logged.
  static inline std::function<void()> showWinDialog;
  // Leaves the puzzle for the level map; unset: loads build index 1 when registered.
  static inline std::function<void()> backToMap;
  // The coin tamper check; unset: CurrencyHandler::Alert().
  static inline std::function<bool()> coinCheck;
  // Hands the level to the extra-word logic; unset: nothing.
  static inline std::function<void(const GameLevel&)> setThisLevelExtraWords;

  // Callers' helpers: run the hook or its fallback.
  static void PlaySound(std::string_view clip, float volume = 1.f);
  static void PlayConnectClip(int letters);
  static bool DialogShowing();
  static bool RewardedVideoShowing();
  static void ShowPauseDialog();
  static void ShowWinDialog();
  static void BackToMap();
  static bool CoinCheck();
};

// Scene-set values of the game configuration.
struct GameConfig {
  // Font size of a board cell's letter before the cell's own scale (size / 80).
  int fontSizeInCellMainScene = 60;
  // Font size of the map's small wheel letters.
  int fontSizeInDiskSelectLevel = 40;
};

// Holds the game configuration.
struct ConfigController {
  static inline GameConfig Config;
};

}  // namespace quillo
