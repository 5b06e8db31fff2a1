#pragma once

namespace engine {
class Scene;
}

namespace quillo {

// Registers the templates of the puzzle's dialogs: level complete (Win), the
// extra-word dialog and its level list, and the level-up prize (UserLevel).
void RegisterPuzzleDialogTemplates();

// Gives the puzzle scene its scene controller and dialog manager and connects
// the puzzle's hooks (dialogs, sounds) to them.
void BuildPuzzleSceneServices(engine::Scene& scene);

// Adds to a scene the watcher that offers a pending level-up prize whenever
// the scene is entered.
void AddLevelUpPrizeWatcher(engine::Scene& scene);

// Shows the level-up prize dialog when a prize is pending and it is not up.
bool ShowLevelUpPrizeIfPending();

}  // namespace quillo
