#pragma once

namespace engine {
class Scene;
}

namespace quillo::social {

// Registers the dialog templates of the boards, the profile and the saved
// notice, and publishes to the driver what the gate hands to the exam.
void RegisterSocialDialogTemplates();

// What the word-stack scene gets from this feature: the daily-mission gate in
// its slot, with the league button.
void AttachToWordStackScene(engine::Scene& scene);

}  // namespace quillo::social
