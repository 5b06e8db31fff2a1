/*
 * Drives a particle emitter through the engine's own tick and checks how many particles live,
 * where they are and what they draw. Apart from one test on uneven frame times, the logic tests
 * advance in steps of an eighth of a second, so counts and positions can be worked out by hand;
 * the drawing tests render a frame and read pixels back. Each test fills a settings struct, adds
 * the emitter to a node and starts it with play, playAll or the enable flag. A burst due at time 0
 * is out before the first tick.
 */
#include "engine/particle_emitter.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "engine/node.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine_fixture.hpp"
#include "ui_fixture.hpp"

namespace {

using engine::ParticleEmitter;
using engine::ParticleSettings;
using engine::Vec2;

class ParticleTest : public enginetest::EngineTest {
 protected:
  // An eighth of a second is exact in binary, so sums such as 16 * 0.125 = 2.0 carry no rounding
  // and events fall on a known step.
  static constexpr double kStep = 0.125;

  void SetUp() override {
    EngineTest::SetUp();
    load([](engine::Node& r) { r.addChild("Fx"); });
    fx_ = root().child("Fx");
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) {
      app_->tick(kStep);
    }
  }
  // Not owned: the node belongs to the scene loaded in SetUp.
  engine::Node* fx_ = nullptr;
};

// One particle a step, each living four steps: the count climbs to 4 and stays
// there until the two-second cycle ends, then drains.
TEST_F(ParticleTest, SteadyRateCountOverTime) {
  ParticleSettings s;
  s.rate_per_sec = 8.f;
  s.lifetime_min_sec = s.lifetime_max_sec = 0.5f;
  s.duration_sec = 2.0;
  auto& e = fx_->addComponent<ParticleEmitter>(s);
  e.play();
  std::vector<int> counts;
  for (int i = 0; i < 22; ++i) {
    steps(1);
    counts.push_back(e.particleCount());
  }
  // 8 per second * 0.125 s is one particle a step. The cycle's 16 steps give 1, 2, 3 and then
  // thirteen 4s; after that nothing replaces the dying ones, so the count falls to 0 at step 20.
  std::vector<int> want = {1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 2, 1, 0, 0, 0};
  EXPECT_EQ(counts, want);
  EXPECT_FALSE(e.isEmitting());
  EXPECT_FALSE(e.isAlive());
}

TEST_F(ParticleTest, FrameTimesThatDoNotAddUpStillEndTheCycle) {
  // 1/60 s steps and a looping cycle shorter than a long frame.
  ParticleSettings s;
  s.rate_per_sec = 60.f;
  s.looping = true;
  s.duration_sec = 0.01;
  s.lifetime_min_sec = s.lifetime_max_sec = 0.1f;
  auto& e = fx_->addComponent<ParticleEmitter>(s);
  e.play();
  frames(120);
  // 60 per second * 0.1 s of life is 6 alive; one either way allows for rounding in the frame
  // times.
  EXPECT_GE(e.particleCount(), 5);
  EXPECT_LE(e.particleCount(), 7);
  // Half a second spans fifty cycles of 0.01 s, so the emitter has to get through them all within
  // one tick and still be emitting.
  app_->tick(0.5);  // a stall: many cycles in one step
  EXPECT_TRUE(e.isEmitting());
}

TEST_F(ParticleTest, BurstsFireAtTheirTimeAndRespectTheCap) {
  ParticleSettings s;
  s.rate_per_sec = 0.f;
  s.lifetime_min_sec = s.lifetime_max_sec = 10.f;
  // The second burst falls on the second step, 2 * 0.125 s. It would make 35, so only 3 of its 5
  // particles fit under the cap of 33.
  s.bursts = {{0.0, 30}, {0.25, 5}};
  s.max_particles = 33;
  auto& e = fx_->addComponent<ParticleEmitter>(s);
  e.play();
  EXPECT_EQ(e.particleCount(), 30) << "a burst at time 0 goes out on play";
  steps(1);
  EXPECT_EQ(e.particleCount(), 30);
  steps(1);
  EXPECT_EQ(e.particleCount(), 33) << "capped";
}

TEST_F(ParticleTest, LoopingCycleRepeatsItsBursts) {
  ParticleSettings s;
  s.rate_per_sec = 0.f;
  s.looping = true;
  s.duration_sec = 0.5;
  // Longer than the test runs, so no particle dies and the count is simply the number emitted.
  s.lifetime_min_sec = s.lifetime_max_sec = 100.f;
  s.bursts = {{0.0, 2}};
  auto& e = fx_->addComponent<ParticleEmitter>(s);
  e.play();
  steps(8);  // 1 s: two more cycles began
  // A cycle is four steps, so bursts of 2 go out at 0, 0.5 and 1.0 s. The one at 1.0 s counts
  // because a cycle that begins exactly on the last step fires at once.
  EXPECT_EQ(e.particleCount(), 6);
  e.stop();
  // Another second would have added two more bursts if the emitter were still looping.
  steps(8);
  EXPECT_EQ(e.particleCount(), 6) << "stopping lets particles in flight live on";
  e.stop(true);
  EXPECT_EQ(e.particleCount(), 0);
}

TEST_F(ParticleTest, SameSeedSameParticlesOtherSeedOthers) {
  ParticleSettings s;
  s.rate_per_sec = 40.f;
  s.lifetime_min_sec = 0.2f;
  s.lifetime_max_sec = 1.2f;
  s.speed_min = 50.f;
  s.speed_max = 300.f;
  s.spawn_radius = 20.f;
  s.duration_sec = 10.0;
  // Each run on its own node; the sequence must not depend on other emitters.
  auto run = [&](std::uint32_t seed) {
    auto& n = root().addChild("Run");
    s.seed = seed;
    auto& e = n.addComponent<ParticleEmitter>(s);
    e.play();
    std::vector<int> counts;
    for (int i = 0; i < 30; ++i) {
      steps(1);
      counts.push_back(e.particleCount());
    }
    // The positions are copied out because the emitter goes away with its node below.
    std::vector<Vec2> last;
    for (const auto& p : e.particles()) {
      last.push_back(p.position);
    }
    n.destroy();
    steps(1);
    return std::make_pair(counts, last);
  };
  auto a = run(7);
  auto b = run(7);
  auto c = run(8);
  // Without this, two empty lists would compare equal and the checks below would prove nothing.
  ASSERT_FALSE(a.second.empty());
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
  // Only positions are compared for the other seed: two different sequences may still happen to
  // give the same counts.
  EXPECT_NE(a.second, c.second);
}

TEST_F(ParticleTest, MotionFollowsDirectionSpreadAndGravity) {
  ParticleSettings s;
  s.rate_per_sec = 0.f;
  s.bursts = {{0.0, 20}};
  s.lifetime_min_sec = s.lifetime_max_sec = 5.f;
  s.speed_min = s.speed_max = 100.f;
  s.direction_deg = -90.f;  // up the screen
  s.spread_deg = 0.f;
  s.world_space = false;
  auto& e = fx_->addComponent<ParticleEmitter>(s);
  e.play();
  steps(8);
  for (const auto& p : e.particles()) {
    EXPECT_NEAR(p.position.x, 0.f, 1e-3f);
    // y grows downwards, so a speed of 100 for eight steps, one second, ends at -100.
    EXPECT_NEAR(p.position.y, -100.f, 1e-2f);
  }
  ParticleSettings g = s;
  g.speed_min = g.speed_max = 0.f;
  g.gravity = {0.f, 100.f};
  auto& falling = root().addChild("Falling").addComponent<ParticleEmitter>(g);
  falling.play();
  steps(8);
  ASSERT_EQ(falling.particleCount(), 20);
  // After one second of g = 100 a particle has fallen about g/2 (Euler steps
  // round up a little).
  EXPECT_GT(falling.particles()[0].position.y, 45.f);
  // Adding gravity to the speed before moving gives 100 * 0.125 * 0.125 * (1 + 2 + ... + 8) =
  // 56.25, inside these bounds. Moving first would give 43.75 and fail the lower one.
  EXPECT_LT(falling.particles()[0].position.y, 60.f);
}

TEST_F(ParticleTest, WorldSpaceParticlesStartAtThePivotAndStayPut) {
  fx_->rect.anchoredPosition = {100.f, 50.f};
  ParticleSettings s;
  s.rate_per_sec = 0.f;
  s.bursts = {{0.0, 1}};
  s.speed_min = s.speed_max = 0.f;
  s.lifetime_min_sec = s.lifetime_max_sec = 5.f;
  auto& e = fx_->addComponent<ParticleEmitter>(s);
  e.play();
  // Read before the node moves, so it keeps the place where the particle was born.
  Vec2 start = fx_->worldPosition();
  EXPECT_EQ(e.particles()[0].position, start);
  fx_->rect.anchoredPosition = {400.f, 400.f};
  steps(2);
  EXPECT_EQ(e.particles()[0].position, start);
}

TEST_F(ParticleTest, PlayOnEnableAndDestroyWhenDone) {
  ParticleSettings s;
  s.play_on_enable = true;
  s.destroy_when_done = true;
  s.rate_per_sec = 0.f;
  s.duration_sec = 0.25;
  s.bursts = {{0.0, 3}};
  s.lifetime_min_sec = s.lifetime_max_sec = 0.5f;
  auto& holder = root().addChild("Holder");
  // Inactive before the emitter is added, so that play_on_enable has to wait for the activation
  // below.
  holder.setActive(false);
  auto& e = holder.addComponent<ParticleEmitter>(s);
  EXPECT_EQ(e.particleCount(), 0);
  holder.setActive(true);
  EXPECT_EQ(e.particleCount(), 3);
  // Three steps are 0.375 s: the 0.25 s cycle is over but the particles live until 0.5 s, so the
  // node must still be there.
  steps(3);
  EXPECT_EQ(e.particleCount(), 3);
  steps(1);  // the particles' last step: the emitter is freed with its node
  // The lookup goes through the root because e no longer refers to a living emitter here.
  EXPECT_EQ(root().child("Holder"), nullptr) << "removed once nothing is left";
}

TEST_F(ParticleTest, PlayAllStartsEmittersBelowANode) {
  ParticleSettings s;
  s.rate_per_sec = 0.f;
  s.bursts = {{0.0, 4}};
  auto& a = fx_->addComponent<ParticleEmitter>(s);
  auto& b = fx_->addChild("Child").addComponent<ParticleEmitter>(s);
  ParticleEmitter::playAll(*fx_);
  EXPECT_EQ(a.particleCount(), 4);
  EXPECT_EQ(b.particleCount(), 4);
}

class ParticleRenderTest : public enginetest::RenderTest {};

TEST_F(ParticleRenderTest, DrawsColouredQuadsAtTheParticles) {
  load([](engine::Node& r) {
    // A box without size puts the node's origin at (500, 900) whatever its pivot.
    auto& n = enginetest::box(r, "Fx", {500.f, 900.f, 0.f, 0.f});
    ParticleSettings s;
    s.rate_per_sec = 0.f;
    s.bursts = {{0.0, 1}};
    s.speed_min = s.speed_max = 0.f;
    s.lifetime_min_sec = s.lifetime_max_sec = 10.f;
    s.start_size = s.end_size = 60.f;
    s.start_color = s.end_color = {255, 0, 0, 255};
    s.play_on_enable = true;
    n.addComponent<ParticleEmitter>(s);
  });
  frames(1);
  grab();
  engine::Color c = pixel(500, 900);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
  // The quad is 60 wide and centred on the node, so it ends near x = 530.
  engine::Color outside = pixel(600, 900);
  EXPECT_EQ(outside.r, 0) << "nothing beyond the quad";
}

TEST_F(ParticleRenderTest, NodeSpaceParticlesFollowTheNodeAndFadeWithItsGroup) {
  load([](engine::Node& r) {
    auto& faded = enginetest::box(r, "Faded", {0.f, 0.f, 1080.f, 1920.f});
    faded.addComponent<engine::CanvasGroup>(0.5f);
    auto& n = enginetest::box(faded, "Fx", {300.f, 300.f, 0.f, 0.f});
    n.rect.localScale = {2.f, 2.f};
    ParticleSettings s;
    s.rate_per_sec = 0.f;
    s.bursts = {{0.0, 1}};
    s.speed_min = s.speed_max = 0.f;
    s.lifetime_min_sec = s.lifetime_max_sec = 10.f;
    s.start_size = s.end_size = 40.f;  // 80 px on screen at scale 2
    s.start_color = s.end_color = {255, 0, 0, 255};
    s.world_space = false;
    s.play_on_enable = true;
    n.addComponent<ParticleEmitter>(s);
  });
  frames(1);
  grab();
  engine::Color c = pixel(300, 300);
  EXPECT_NEAR(c.r, 128, 3) << "half the group's alpha over black";
  // The quad reaches 40 px from its centre at scale 2 but only 20 px unscaled, so a point 35 px
  // out tells the two apart and one 50 px out is beyond both.
  EXPECT_GT(pixel(300 + 35, 300 + 35).r, 0) << "scaled with the node";
  EXPECT_EQ(pixel(300 + 50, 300).r, 0);
}

}  // namespace
