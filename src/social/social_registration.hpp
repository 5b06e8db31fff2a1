#pragma once

namespace engine {
class Scene;
}

namespace quillo::social {

// Registers the boards', the profile's and the saved notice's dialog templates.
void RegisterSocialDialogTemplates();

// What the word-stack scene gets from this feature: the daily-mission gate in
// its slot, with the league button.
void AttachToWordStackScene(engine::Scene& scene);

}  // namespace quillo::social
