#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"

namespace engine {

// A number of particles let out at a time into an emission cycle.
struct ParticleBurst {
  double time_sec = 0.0;
  int count = 10;
};

// What an emitter lets out and how its particles move and look. Distances are
// canvas units, angles degrees (0 = +x, -90 = up the screen), y points down.
struct ParticleSettings {
  double duration_sec = 1.0;  // one emission cycle
  bool looping = false;       // starts the cycle over instead of stopping
  float rate_per_sec = 10.f;  // steady emission during the cycle
  std::vector<ParticleBurst> bursts;
  float lifetime_min_sec = 1.f;
  float lifetime_max_sec = 1.f;
  float speed_min = 100.f;
  float speed_max = 100.f;
  float direction_deg = -90.f;
  float spread_deg = 360.f;  // width of the cone around direction_deg
  float spawn_radius = 0.f;  // particles start anywhere in this disc
  Vec2 gravity{0.f, 0.f};    // units per second squared
  float drag_per_sec = 0.f;  // fraction of the speed lost per second
  float start_size = 24.f;
  float end_size = 0.f;
  Color start_color{255, 255, 255, 255};
  Color end_color{255, 255, 255, 0};
  float start_rotation_min_deg = 0.f;
  float start_rotation_max_deg = 0.f;
  float angular_speed_min_deg = 0.f;
  float angular_speed_max_deg = 0.f;
  int max_particles = 200;
  std::string sprite;       // asset path; empty draws coloured squares
  bool world_space = true;  // particles stay put when the emitter moves
  bool play_on_enable = false;
  bool unscaled_time = false;
  bool destroy_when_done = false;  // the node goes once nothing is left to show
  std::uint32_t seed = 1;
};

// Lets out particles from its node's pivot and draws them as quads, textured
// with a sprite or in flat colour. The same seed gives the same particles, so
// headless runs and screenshots repeat exactly.
class ParticleEmitter : public Component {
 public:
  struct Particle {
    Vec2 position;  // canvas space, or the node's space around its pivot
    Vec2 velocity;
    float age_sec = 0.f;
    float lifetime_sec = 1.f;
    float rotation_deg = 0.f;
    float angular_speed_deg = 0.f;
  };

  explicit ParticleEmitter(ParticleSettings settings = {});

  ParticleSettings& settings() { return settings_; }
  const ParticleSettings& settings() const { return settings_; }

  // Starts the emission cycle from its beginning (bursts at time 0 go at once).
  void play();
  // Stops emitting; particles in flight live out their time unless cleared.
  void stop(bool clear_particles = false);
  void clear() { particles_.clear(); }
  // Lets out count particles now.
  void emit(int count);
  // Starts the random sequence over from a seed.
  void reseed(std::uint32_t seed);
  // Plays every emitter in a node and its children.
  static void playAll(Node& root);

  bool isEmitting() const { return emitting_; }
  // True while emitting or while particles are still in flight.
  bool isAlive() const { return emitting_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // Moves the particles and emits for a time step (update() does this every frame).
  void simulate(double dt_sec);

  void onEnable() override;
  void update() override;
  void render(RenderContext& ctx, const DrawInfo& info) const override;

 private:
  float random01();
  float randomRange(float lo, float hi) { return lo + (hi - lo) * random01(); }
  void spawnOne();
  // Where new particles start: the pivot in canvas space or in node space.
  Vec2 origin() const;

  ParticleSettings settings_;
  std::mt19937 rng_;
  std::vector<Particle> particles_;
  bool emitting_ = false;
  double cycle_sec_ = 0.0;
  double rate_carry_ = 0.0;  // fraction of a particle owed by the steady rate
  std::int64_t played_frame_ = -1;
};

}  // namespace engine
