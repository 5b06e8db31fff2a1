#pragma once

namespace engine {
class Scene;
}

namespace quillo::exam {

// Builds scene 12, the daily exam: its controller and every view of it
// (loading, error, game with both answer layouts, pause, explanation, result).
void BuildExamScene(engine::Scene& scene);

}  // namespace quillo::exam
