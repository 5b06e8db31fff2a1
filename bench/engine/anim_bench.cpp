// Costs of the moving parts of a frame: many tweens and animators stepping,
// a large particle cloud, and sampling the wheel line's Catmull-Rom curve.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/animator.hpp"
#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/particle_emitter.hpp"
#include "engine/path.hpp"
#include "engine/scene.hpp"
#include "engine/tween.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Appending (rather than "N" + to_string) keeps GCC 12's -Wrestrict false alarm away.
std::string nodeName(const char* prefix, int i) {
  std::string name = prefix;
  name += std::to_string(i);
  return name;
}

// An app without video and one scene built by fn.
std::unique_ptr<engine::App> makeApp(std::function<void(engine::Node&)> fn) {
  engine::AppConfig cfg;
  cfg.video = false;
  auto app = std::make_unique<engine::App>(cfg);
  app->scenes().registerScene(0, "Bench", [fn](engine::Scene& s) { fn(s.root()); });
  app->scenes().loadScene(0);
  app->scenes().processPendingLoads();
  app->tick(kFrame);
  return app;
}

// 500 nodes, each with a looping move, scale and value tween: 1500 tweens a frame.
void BM_TweenFrame(benchmark::State& state) {
  auto app = makeApp([](engine::Node& root) {
    for (int i = 0; i < 500; ++i) {
      auto& n = root.addChild(nodeName("N", i));
      auto& tw = engine::Tweener::of(n);
      tw.moveTo({500.f, 900.f}, 1.0)
          .ease(engine::Ease::InOutQuad)
          .loops(-1, engine::LoopMode::PingPong);
      tw.scaleTo(1.5f, 0.7).loops(-1, engine::LoopMode::PingPong);
      tw.value(0.f, 1.f, 0.5, [](float) {}).loops(-1);
    }
  });
  for (auto _ : state) {
    app->tick(kFrame);
  }
}
BENCHMARK(BM_TweenFrame)->Unit(benchmark::kMicrosecond);

// 200 dialog-like animators cycling show/idle with a two-track clip.
void BM_AnimatorFrame(benchmark::State& state) {
  auto clip = std::make_shared<engine::AnimationClip>("Pulse", true);
  clip->track("", engine::AnimProperty::Scale).key(0.0, 1.f).key(0.25, 1.2f).key(0.5, 1.f);
  clip->track("", engine::AnimProperty::Rotation).key(0.0, 0.f).key(0.5, 10.f);
  engine::AnimatorController c;
  c.state("Idle").state("Pulse", clip).transition("", "Pulse", "go");
  std::vector<engine::Animator*> anims;
  auto app = makeApp([&](engine::Node& root) {
    for (int i = 0; i < 200; ++i) {
      anims.push_back(&root.addChild(nodeName("A", i)).addComponent<engine::Animator>(c));
    }
  });
  for (auto* a : anims) {
    a->setTrigger("go");
  }
  for (auto _ : state) {
    app->tick(kFrame);
  }
}
BENCHMARK(BM_AnimatorFrame)->Unit(benchmark::kMicrosecond);

// One step of a 2000-particle emitter with gravity and drag.
void BM_ParticleStep(benchmark::State& state) {
  engine::ParticleEmitter* emitter = nullptr;
  engine::ParticleSettings s;
  s.rate_per_sec = 0.f;
  s.bursts = {{0.0, 2000}};
  s.max_particles = 2000;
  s.lifetime_min_sec = s.lifetime_max_sec = 1e6f;
  s.gravity = {0.f, 300.f};
  s.drag_per_sec = 0.5f;
  auto app = makeApp([&](engine::Node& root) {
    emitter = &root.addChild("Fx").addComponent<engine::ParticleEmitter>(s);
  });
  emitter->play();
  for (auto _ : state) {
    emitter->simulate(kFrame);
    benchmark::DoNotOptimize(emitter->particles().data());
  }
}
BENCHMARK(BM_ParticleStep)->Unit(benchmark::kMicrosecond);

// The wheel's line through 7 letters: 8 * (7 + 2) samples, every frame of a drag.
void BM_CatmullRomLine(benchmark::State& state) {
  std::vector<engine::Vec2> pts = {{540, 1400}, {700, 1500}, {700, 1700}, {540, 1800},
                                   {380, 1700}, {380, 1500}, {540, 1600}};
  auto kind = state.range(0) == 0 ? engine::CatmullRom::Uniform : engine::CatmullRom::Centripetal;
  for (auto _ : state) {
    auto out = engine::catmullRomSample(pts, 8 * (7 + 2), kind);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CatmullRomLine)->Arg(0)->Arg(1);

}  // namespace
