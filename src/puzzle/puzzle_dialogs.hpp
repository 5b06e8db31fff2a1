#pragma once

namespace quillo {

// Registers the templates of the puzzle's dialogs: level complete (Win), the
// extra-word dialog and its level list, the level-up prize (UserLevel) and a
// found word's meaning.
void RegisterPuzzleDialogTemplates();

// The dialogs the puzzle opens, through the scene's dialog manager (logged
// when the scene has none).

// True while any dialog is up, and in the frame in which the back key closed
// one, so that the same press does not open the pause dialog at once.
bool PuzzleDialogShowing();
// True while the level-complete dialog is up or waiting in the stack.
bool WinDialogShowing();
// Works out and stores the level's stars, then opens the pause dialog.
void ShowPauseDialog();
void ShowWinDialog();
// The prize wheel, when a hint cannot be paid.
void ShowSpinWheelDialog();
void ShowExtraWordDialog();
void ShowHelpDialog();

}  // namespace quillo
