#pragma once

#include "engine/component.hpp"

namespace engine {
class Scene;
}

namespace quillo {

// The map's back key until the map itself is built: asks whether to go back to
// the intro.
class MapBackKey : public engine::Component {
 public:
  void lateUpdate() override;
};

// The puzzle's back key rule: with nothing showing, the pause dialog.
class PauseOnBackKey : public engine::Component {
 public:
  void lateUpdate() override;
};

// Labelled stand-ins for the scenes other parts of the game fill: each has its
// controller, its dialog manager, its music and its ways in and out.
void buildLevelMapStandIn(engine::Scene& scene);
void buildMainStandIn(engine::Scene& scene);
void buildLexoraStandIn(engine::Scene& scene);
void buildExamStandIn(engine::Scene& scene);

}  // namespace quillo
