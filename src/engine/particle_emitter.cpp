/*
 * Simulates short-lived particles on the CPU and draws them as one batch of triangles. play()
 * restarts the cycle clock and lets out the opening bursts; from the next frame on, update()
 * drives simulate(), which ages and moves the existing particles before it emits new ones. Births
 * from bursts, the steady rate and outside calls go through emit(), which holds the particle cap,
 * and then spawnOne(), which draws from the seeded generator. render() changes no emitter state,
 * so skipping it doesn't affect the simulation.
 */
#include "engine/particle_emitter.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app.hpp"
#include "engine/inspector.hpp"
#include "engine/node.hpp"
#include "engine/render/draw.hpp"
#include "engine/render/resources.hpp"
#include "engine/ui/canvas_group.hpp"

namespace engine {
namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.f;
// Bounds the work of one step when a looping cycle is far shorter than the step.
constexpr int kMaxCyclesPerStep = 64;

// Goes through float so that a falling channel can have a negative difference. From 255 to 0 at t
// 0.5 gives 127.5, which rounds to 128.
unsigned char mixChannel(unsigned char a, unsigned char b, float t) {
  float v = static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t;
  return static_cast<unsigned char>(std::clamp(std::lround(v), 0L, 255L));
}

Color mixColor(Color a, Color b, float t) {
  return {mixChannel(a.r, b.r, t), mixChannel(a.g, b.g, t), mixChannel(a.b, b.b, t),
          mixChannel(a.a, b.a, t)};
}

}  // namespace

// The generator is seeded from the member, as the parameter has been moved from by then. This
// relies on settings_ being declared before rng_.
ParticleEmitter::ParticleEmitter(ParticleSettings settings)
    : settings_(std::move(settings)), rng_(settings_.seed) {}

float ParticleEmitter::random01() {
  // The top 24 bits as a float in [0, 1): the same on every standard library,
  // unlike std::uniform_real_distribution.
  return static_cast<float>(rng_() >> 8) * (1.f / 16777216.f);
}

// Particles in flight stay. play() doesn't reseed, so a replay carries on the random sequence
// unless this is called first.
void ParticleEmitter::reseed(std::uint32_t seed) {
  settings_.seed = seed;
  rng_.seed(seed);
}

void ParticleEmitter::playAll(Node& root) {
  // The default search skips inactive child nodes along with everything below them.
  for (ParticleEmitter* e : root.getComponentsInChildren<ParticleEmitter>()) {
    e->play();
  }
}

void ParticleEmitter::play() {
  Inspector::shared().note("effects", node().name());
  emitting_ = true;
  cycle_sec_ = 0.0;
  rate_carry_ = 0.0;
  played_frame_ = App::currentFrame();
  // Opening bursts go here because simulate() matches burst times strictly after cycle_sec_, which
  // is now 0.
  for (const auto& b : settings_.bursts) {
    if (b.time_sec <= 0.0) {
      emit(b.count);
    }
  }
  if (settings_.duration_sec <= 0.0) {
    emitting_ = false;  // a cycle without length is its opening bursts only
  }
}

void ParticleEmitter::stop(bool clear_particles) {
  emitting_ = false;
  if (clear_particles) {
    particles_.clear();
  }
}

void ParticleEmitter::emit(int count) {
  for (int i = 0; i < count; ++i) {
    // Particles over the cap are dropped, not owed to a later step.
    if (static_cast<int>(particles_.size()) >= settings_.max_particles) {
      return;
    }
    spawnOne();
  }
}

Vec2 ParticleEmitter::origin() const {
  if (settings_.world_space) {
    return node().worldPosition();
  }
  return {};  // node space is measured from the pivot
}

// The order and number of random draws are part of what a seed reproduces: five per particle, or
// seven with a spawn radius. Adding or reordering a draw changes the result for existing seeds.
void ParticleEmitter::spawnOne() {
  const ParticleSettings& s = settings_;
  Particle p;
  p.position = origin();
  if (s.spawn_radius > 0.f) {
    // Square root keeps the disc evenly filled instead of crowding the centre.
    float r = s.spawn_radius * std::sqrt(random01());
    float a = random01() * 360.f * kDegToRad;
    p.position = p.position + Vec2{std::cos(a) * r, std::sin(a) * r};
  }
  // The spread is centred on the direction: -90 with a spread of 60 gives angles from -120 up to
  // just under -60.
  float angle = (s.direction_deg + (random01() - 0.5f) * s.spread_deg) * kDegToRad;
  float speed = randomRange(s.speed_min, s.speed_max);
  p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
  // The floor keeps the lifetime above zero, since render() divides the age by it.
  p.lifetime_sec = std::max(1e-3f, randomRange(s.lifetime_min_sec, s.lifetime_max_sec));
  p.rotation_deg = randomRange(s.start_rotation_min_deg, s.start_rotation_max_deg);
  p.angular_speed_deg = randomRange(s.angular_speed_min_deg, s.angular_speed_max_deg);
  particles_.push_back(p);
}

void ParticleEmitter::simulate(double dt_sec) {
  if (dt_sec < 0.0) {
    return;
  }
  auto dt = static_cast<float>(dt_sec);
  const ParticleSettings& s = settings_;
  for (auto& p : particles_) {
    p.age_sec += dt;
  }
  // Dead particles go before emission, so their places under the cap are free for this step's
  // births.
  std::erase_if(particles_, [](const Particle& p) { return p.age_sec >= p.lifetime_sec; });
  // A drag of 2 over 0.1 s keeps 0.8 of the velocity. The clamp makes a long step stop the
  // particle instead of reversing it.
  float keep = std::max(0.f, 1.f - s.drag_per_sec * dt);
  for (auto& p : particles_) {
    p.velocity = (p.velocity + s.gravity * dt) * keep;
    p.position = p.position + p.velocity * dt;
    p.rotation_deg += p.angular_speed_deg * dt;
  }

  // Walk the step through the cycle; each pass past the first ends a whole
  // cycle, so a long step behind a short looping cycle still terminates.
  double remaining = dt_sec;
  // With a duration of 1, a clock at 0.75 and a step of 0.5, the first pass covers 0.25 to the end
  // of the cycle and the second covers the other 0.25 from its start.
  for (int pass = 0; emitting_ && pass < kMaxCyclesPerStep; ++pass) {
    double to = cycle_sec_ + remaining;
    double end = std::min(to, s.duration_sec);
    for (const auto& b : s.bursts) {
      // The interval excludes its start and includes its end, so a burst on the boundary between
      // two steps goes once. Times past the duration are never reached.
      if (b.time_sec > cycle_sec_ && b.time_sec <= end) {
        emit(b.count);
      }
    }
    rate_carry_ += static_cast<double>(s.rate_per_sec) * std::max(0.0, end - cycle_sec_);
    // Whole particles go now and the fraction waits: 2.5 owed emits 2 and keeps 0.5, so short
    // steps still add up to the set rate.
    auto due = static_cast<int>(std::floor(rate_carry_));
    rate_carry_ -= due;
    emit(due);
    // The tolerance counts a cycle as finished when its summed steps fall just short of the
    // duration through rounding.
    if (to + 1e-9 < s.duration_sec) {
      cycle_sec_ = to;
      break;
    }
    // The duration is checked again because settings() lets callers change it while emitting.
    if (!s.looping || s.duration_sec <= 0.0) {
      emitting_ = false;
      break;
    }
    remaining = std::max(0.0, to - s.duration_sec);
    cycle_sec_ = 0.0;
    // Repeats the opening bursts for the new cycle, as play() did for the first.
    for (const auto& b : s.bursts) {
      if (b.time_sec <= 0.0) {
        emit(b.count);
      }
    }
    if (remaining <= 0.0) {
      break;
    }
  }
}

void ParticleEmitter::onEnable() {
  if (settings_.play_on_enable) {
    play();
  }
}

void ParticleEmitter::update() {
  // What was played this frame starts moving next frame.
  if (played_frame_ == App::currentFrame()) {
    return;
  }
  const Time& t = App::get().time();
  // Taken before the step so that the node goes on the change from alive to done. An emitter that
  // hasn't been played yet keeps its node.
  bool was_alive = isAlive();
  simulate(settings_.unscaled_time ? t.unscaledDeltaTime : t.deltaTime);
  if (settings_.destroy_when_done && was_alive && !isAlive()) {
    node().destroy();
  }
}

void ParticleEmitter::render(RenderContext& ctx, const DrawInfo& info) const {
  if (!ctx.renderer || particles_.empty()) {
    return;
  }
  const ParticleSettings& s = settings_;
  SDL_Texture* tex = nullptr;
  if (!s.sprite.empty() && ctx.resources) {
    // The sprite is requested once for the whole batch, at the largest size a particle reaches, in
    // scaled units rounded up.
    float size = std::max(s.start_size, s.end_size) * ctx.scale;
    if (const Sprite* sp = ctx.resources->sprite(s.sprite, static_cast<int>(std::ceil(size)))) {
      tex = sp->texture;
    }
  }
  // Node-space particles are placed around the pivot and follow the node's
  // transform (scale and rotation included).
  Affine to_canvas;
  if (!s.world_space) {
    const Rect& r = info.rect;
    // The pivot is a fraction of the rect: 0.5 of a width of 100 lies 50 from its left edge.
    Vec2 pivot{r.x + r.w * node().rect.pivot.x, r.y + r.h * node().rect.pivot.y};
    to_canvas = info.world * Affine::translate(pivot);
  }
  // Fades with the groups above it, like every other graphic.
  float alpha = CanvasGroup::drawAlpha(ctx, *this);
  std::vector<draw::Vertex> verts;
  verts.reserve(particles_.size() * 6);
  for (const auto& p : particles_) {
    float t = std::clamp(p.age_sec / p.lifetime_sec, 0.f, 1.f);
    // Half the edge length, as corners are measured from the centre: 24 shrinking to 0 gives 6 at
    // mid-life.
    float half = (s.start_size + (s.end_size - s.start_size) * t) * 0.5f;
    if (half <= 0.f) {
      continue;
    }
    Color c = draw::withAlpha(mixColor(s.start_color, s.end_color, t), alpha);
    if (c.a == 0) {
      continue;
    }
    float a = p.rotation_deg * kDegToRad;
    // The quad's half axes: ux follows the rotation and uy is ux turned by 90 degrees, so the
    // corners run around the quad in the same order as uv.
    Vec2 ux{std::cos(a) * half, std::sin(a) * half};
    Vec2 uy{-ux.y, ux.x};
    Vec2 corner[4] = {p.position - ux - uy, p.position + ux - uy, p.position + ux + uy,
                      p.position - ux + uy};
    if (!s.world_space) {
      for (auto& q : corner) {
        q = to_canvas.apply(q);
      }
    }
    const Vec2 uv[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    // Two triangles sharing the diagonal from corner 0 to corner 2, hence six vertices reserved
    // per particle.
    for (int i : {0, 1, 2, 0, 2, 3}) {
      verts.push_back({corner[i], uv[i], c});
    }
  }
  draw::triangles(ctx, tex, verts);
}

}  // namespace engine
