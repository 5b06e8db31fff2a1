#pragma once

#include <array>
#include <string>

#include "engine/component.hpp"
#include "engine/inspector.hpp"

namespace engine {
class ParticleEmitter;
}

namespace quillo {

// The level's score and its three stars: one point per letter of every board
// word and extra word found, the stars filling over the thirds of the level's
// full score. Keeps the level score and the counts in the player record, feeds
// the player level, and stores the stars per level for the map.
class StarSlideController : public engine::Component {
 public:
  static inline StarSlideController* instance = nullptr;

  // Fills, 0..1, of the three stars.
  std::array<float, 3> fills{0.f, 0.f, 0.f};
  // The star may still celebrate in this visit.
  std::array<bool, 3> canOn{true, true, true};
  // Played when star k fills in this visit, with starCompleteFx (set by the scene).
  std::array<engine::ParticleEmitter*, 3> starFx{};
  engine::ParticleEmitter* starCompleteFx = nullptr;
  // Fill speed per second.
  float lerpSpeed = 1.5f;
  int level = 0;
  int starCount = 0;
  float levelReachedScore = 0.f;
  float levelTotalScore = 0.f;
  bool isLastLevel = false;
  bool started = false;

  // A board word was found or completed by a hint.
  void NormalWordUpdateScore(int letters);
  // An extra word was found.
  void ExtraWordUpdateScore(int letters);
  // Works out and stores the stars of the level.
  void UpdateStars();
  // Sets every fill to its target at once.
  void SnapFills();
  // Reads the level's values (the frame after the level's lists are ready).
  void Begin();

  static void SaveLevelStarsCount(int levelNumber, int starsCount);
  // The plain-store key of a level's stars, levelNumber counted from 1.
  static std::string StarsKey(int levelNumber);
  // Target fill of star k (0..2) for score s of full score t.
  static float StarTarget(int k, float s, float t);

  void awake() override;
  void start() override;
  void update() override;
  void onDisable() override;
  void onPause(bool paused) override;
  void onQuit() override;
  void onDestroy() override;

 private:
  void UpdateUserLevel(float amount);
  engine::Inspector::Token token_;
};

}  // namespace quillo
