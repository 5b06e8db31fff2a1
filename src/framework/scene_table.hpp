#pragma once

namespace engine {
class SceneManager;
}

namespace quillo {

// The scenes by build index, and the names the game compares in a few places.
inline constexpr int kIntroScene = 0;
inline constexpr int kLevelMapScene = 1;
inline constexpr int kMainScene = 2;
inline constexpr int kLexoraScene = 3;
inline constexpr int kExamScene = 12;

inline constexpr const char* kIntroSceneName = "Loading Intro";
inline constexpr const char* kLevelMapSceneName = "LevelMap";
inline constexpr const char* kMainSceneName = "Main";
inline constexpr const char* kLexoraSceneName = "Lexora";
inline constexpr const char* kExamSceneName = "Exam";

// Registers the dialog templates of the framework and, for the scenes the
// features build (all but the intro), a labelled stand-in under their index and
// name. A feature's registration of the same index replaces its stand-in.
void registerFrameworkScenes(engine::SceneManager& scenes);

}  // namespace quillo
