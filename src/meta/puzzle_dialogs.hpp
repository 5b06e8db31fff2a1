#pragma once

namespace engine {
class Scene;
}

namespace quillo {

// Registers the templates of the puzzle's dialogs: level complete (Win), the
// extra-word dialog and its level list, and the level-up prize (UserLevel).
void RegisterPuzzleDialogTemplates();

// Connects the puzzle's own dialog hooks: the spin wheel when a hint cannot be
// paid, the extra-word dialog, the help dialog, and whether the level-complete
// dialog is up.
void InstallPuzzleDialogHooks();

// Adds to a scene the watcher that offers a pending level-up prize whenever
// the scene is entered.
void AddLevelUpPrizeWatcher(engine::Scene& scene);

// Shows the level-up prize dialog when a prize is pending and it is not up.
bool ShowLevelUpPrizeIfPending();

}  // namespace quillo
