/*
 * Connects the social dialogs and the daily-mission gate to the rest of the game. Registration
 * maps dialog types to builder functions, so no dialog is built until one is asked for. The state
 * provider's token is a function-local static: the provider is added once, however often
 * registration runs, and stays until the program ends.
 */
#include "social/social_registration.hpp"

#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "framework/dialog_templates.hpp"
#include "player/game_data_controller.hpp"
#include "social/board_dialog.hpp"
#include "social/daily_mission_gate.hpp"
#include "social/promote_dialog.hpp"

namespace quillo::social {

void RegisterSocialDialogTemplates() {
  DialogTemplates::Register(DialogType::LeaderBoard, makeLeaderBoardDialog);
  DialogTemplates::Register(DialogType::LeagueLeaderBoard, makeLeagueBoardDialog);
  DialogTemplates::Register(DialogType::EditProfile, makePromoteDialog);
  DialogTemplates::Register(DialogType::dataSaved, makeDataSavedDialog);
  // What the gate hands to the exam, readable by the driver in any scene.
  static engine::Inspector::Token handover =
      engine::Inspector::shared().addStateProvider([](nlohmann::json& state) {
        // Looked up whenever state is collected; while no controller exists, the exam_handover key
        // is absent.
        if (const GameDataController* gd = GameDataController::instance) {
          state["exam_handover"] = {{"number", gd->lastUserExamNumber}, {"url", gd->examUrl}};
        }
      });
}

void AttachToWordStackScene(engine::Scene& scene) {
  AttachDailyMissionGate(scene);
}

}  // namespace quillo::social
