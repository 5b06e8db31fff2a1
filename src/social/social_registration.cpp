#include "social/social_registration.hpp"

#include "engine/node.hpp"
#include "framework/dialog_templates.hpp"
#include "social/board_dialog.hpp"
#include "social/daily_mission_gate.hpp"
#include "social/promote_dialog.hpp"

namespace quillo::social {

void RegisterSocialDialogTemplates() {
  DialogTemplates::Register(DialogType::LeaderBoard, makeLeaderBoardDialog);
  DialogTemplates::Register(DialogType::LeagueLeaderBoard, makeLeagueBoardDialog);
  DialogTemplates::Register(DialogType::EditProfile, makePromoteDialog);
  DialogTemplates::Register(DialogType::dataSaved, makeDataSavedDialog);
}

void AttachToWordStackScene(engine::Scene& scene) {
  AttachDailyMissionGate(scene);
}

}  // namespace quillo::social
