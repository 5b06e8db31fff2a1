/*
 * Animates node properties, plain values and movement along paths over time. A Tweener owns the
 * state of its node's tweens, and the Tween handles it gives out hold weak references through
 * which they configure, cancel or complete them. Each frame update() passes the elapsed time to
 * step(), which uses up the delay, counts loops and applies eased progress, and finish() shows the
 * final value and runs the last callbacks. Since callbacks can cancel tweens or destroy nodes, the
 * done flag and the liveness of nodes are checked again after user code runs.
 */
#include "engine/tween.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/time.hpp"

namespace engine {

namespace detail {

// Everything one tween needs between steps. Setting done is how a tween ends everywhere in this
// code; the entry itself is dropped from the list later.
struct TweenState {
  enum class Kind { Move, Scale, Rotate, Value, Path };

  Kind kind = Kind::Value;
  Node* target = nullptr;  // valid while the tween's Tweener lives
  MoveSpace space = MoveSpace::Anchored;
  Vec2 from2, to2;
  float from1 = 0.f, to1 = 0.f;
  Path path;
  bool orient = false;
  float orient_offset_deg = 0.f;
  std::function<void(float)> on_value;

  double duration_sec = 0.0;
  double delay_left_sec = 0.0;
  double elapsed_sec = 0.0;
  Ease curve = Ease::Linear;
  int loops = 1;
  LoopMode mode = LoopMode::Restart;
  // Index of the current loop, from 0. In ping-pong mode an odd leg runs backward.
  int leg = 0;
  bool unscaled = false;
  bool started = false;
  bool done = false;
  std::int64_t born_frame = 0;

  std::function<void(float)> on_update;
  std::function<void()> on_complete;

  bool linked = false;
  std::weak_ptr<const bool> link;
  Node* link_node = nullptr;
};

}  // namespace detail

namespace {

using detail::TweenState;

// Destroying a node dooms its whole subtree, so the ancestors are checked as well as the node
// itself.
bool nodeDying(const Node* n) {
  for (; n; n = n->parent()) {
    if (n->isDestroyed()) {
      return true;
    }
  }
  return false;
}

bool linkAlive(const TweenState& s) {
  if (!s.linked) {
    return true;
  }
  auto flag = s.link.lock();
  // The order matters: link_node is a plain pointer, followed only after the flag shows that the
  // linked node's TweenLink is still alive.
  return flag && *flag && !nodeDying(s.link_node);
}

// Reads the start value from the node as it is when the delay is over, so changes made during the
// wait count. Value and path tweens bring their own start.
void begin(TweenState& s) {
  s.started = true;
  Node& n = *s.target;
  switch (s.kind) {
    case TweenState::Kind::Move:
      s.from2 = s.space == MoveSpace::World ? n.worldPosition() : n.rect.anchoredPosition;
      break;
    case TweenState::Kind::Scale:
      s.from2 = n.rect.localScale;
      break;
    case TweenState::Kind::Rotate:
      s.from1 = n.rect.rotation;
      break;
    case TweenState::Kind::Value:
    case TweenState::Kind::Path:
      break;
  }
}

void placeAt(Node& n, MoveSpace space, Vec2 p) {
  if (space == MoveSpace::World) {
    n.setWorldPosition(p);
  } else {
    n.rect.anchoredPosition = p;
  }
}

// Writes the value for eased progress e, where 0 is the start and 1 the target. Outside paths e is
// not clamped, so a curve may overshoot: a value tween from 0 to 50 at e = 1.1 gives 55.
void apply(TweenState& s, float e) {
  Node& n = *s.target;
  switch (s.kind) {
    case TweenState::Kind::Move:
      placeAt(n, s.space, lerp(s.from2, s.to2, e));
      break;
    case TweenState::Kind::Scale:
      n.rect.localScale = lerp(s.from2, s.to2, e);
      break;
    case TweenState::Kind::Rotate:
      n.rect.rotation = s.from1 + (s.to1 - s.from1) * e;
      break;
    case TweenState::Kind::Value:
      if (s.on_value) {
        s.on_value(s.from1 + (s.to1 - s.from1) * e);
      }
      break;
    case TweenState::Kind::Path: {
      // Easing may overshoot; a path has nothing beyond its ends.
      float d = std::clamp(e, 0.f, 1.f) * s.path.length();
      placeAt(n, s.space, s.path.pointAtDistance(d));
      if (s.orient) {
        Vec2 dir = s.path.directionAtDistance(d);
        // A zero direction has no angle, so the node keeps its rotation.
        if (dir.x != 0.f || dir.y != 0.f) {
          float deg = std::atan2(dir.y, dir.x) * 180.f / 3.14159265358979f + s.orient_offset_deg;
          // The direction of a world path is in canvas space, while rotation is relative to the
          // parent. A heading of 90 degrees under a parent turned by 30 gives 60.
          if (s.space == MoveSpace::World && n.parent()) {
            deg -= n.parent()->worldTransform().rotationDegrees();
          }
          n.rect.rotation = deg;
        }
      }
      break;
    }
  }
}

// Eased progress at the end of the last leg (a ping-pong that ends on a
// backward leg finishes at the start value).
float endProgress(const TweenState& s) {
  // Two ping-pong loops end on leg 1, which is odd, so the result is 0; three end on leg 2 and
  // give 1. An endless tween ends with its current leg.
  int last_leg = s.loops < 0 ? s.leg : s.loops - 1;
  return (s.mode == LoopMode::PingPong && last_leg % 2 == 1) ? 0.f : 1.f;
}

void finish(TweenState& s) {
  float e = endProgress(s);
  apply(s, e);
  // apply() may have run on_value, which can cancel the tween or destroy a node, so both are
  // checked before the next callback.
  if (s.on_update && !s.done && linkAlive(s) && !nodeDying(s.target)) {
    s.on_update(e);
  }
  if (s.done) {
    return;  // cancelled from onUpdate
  }
  // Set before onComplete, so a complete() call from inside the callback returns without running
  // it twice.
  s.done = true;
  if (s.on_complete && linkAlive(s) && !nodeDying(s.target)) {
    // Moved out first: the callback may drop the last reference to its own captures.
    auto fn = std::move(s.on_complete);
    fn();
  }
}

void step(TweenState& s, double dt_sec) {
  if (s.delay_left_sec > 0.0) {
    // With 0.05 s left and a step of 0.08 s, this goes to -0.03 and the tween advances by 0.03 s
    // in the same step.
    s.delay_left_sec -= dt_sec;
    if (s.delay_left_sec > 0.0) {
      return;
    }
    dt_sec = -s.delay_left_sec;  // the rest of this frame already counts
    s.delay_left_sec = 0.0;
  }
  if (!s.started) {
    begin(s);
  }
  s.elapsed_sec += dt_sec;
  bool finished = false;
  if (s.duration_sec <= 0.0) {
    // An instant tween with a loop count is simply done; a looping one shows
    // the end of one leg per step.
    if (s.loops >= 0) {
      finished = true;
    } else {
      // Taken before the leg is counted up, so that the leg just played is shown: an endless
      // ping-pong alternates between 1 and 0.
      float e = endProgress(s);
      ++s.leg;
      apply(s, e);
      if (s.on_update && !s.done && linkAlive(s) && !nodeDying(s.target)) {
        s.on_update(e);
      }
      return;
    }
  } else if (s.elapsed_sec + kFrameTimeSlack >= s.duration_sec) {
    // Whole legs passed in this step (more than one on a long frame).
    double legs = std::floor((s.elapsed_sec + kFrameTimeSlack) / s.duration_sec);
    // With a duration of 0.2 s, 0.5 s elapsed and leg 1, two whole legs have passed. Three loops
    // are then finished (1 + 2 >= 3), while an endless tween carries on with 0.1 s elapsed.
    if (s.loops >= 0 && static_cast<double>(s.leg) + legs >= static_cast<double>(s.loops)) {
      finished = true;
    } else {
      auto n = static_cast<std::int64_t>(legs);
      // A tween looping forever only needs the direction of its leg.
      s.leg = s.loops < 0 ? static_cast<int>((s.leg + n) % 2) : s.leg + static_cast<int>(n);
      // The slack can count a leg slightly before its time is up, which would leave a tiny
      // negative remainder.
      s.elapsed_sec = std::max(0.0, s.elapsed_sec - legs * s.duration_sec);
    }
  }
  if (finished) {
    if (s.loops >= 0) {
      s.leg = s.loops - 1;
    }
    finish(s);
    return;
  }
  // The duration is above zero here, as instant tweens have already finished or returned. At 0.05
  // s of 0.2 s f is 0.25; a backward leg feeds 0.75 to the curve, retracing the forward motion.
  auto f = static_cast<float>(s.elapsed_sec / s.duration_sec);
  bool backward = s.mode == LoopMode::PingPong && s.leg % 2 == 1;
  float e = ease(s.curve, backward ? 1.f - f : f);
  apply(s, e);
  if (s.on_update && !s.done && linkAlive(s) && !nodeDying(s.target)) {
    s.on_update(e);
  }
}

}  // namespace

// ---- Tween handle ----

Tween& Tween::delay(double delay_sec) {
  // Ignored once the tween has started, because its start value has been read by then.
  if (auto s = state_.lock(); s && !s->started) {
    s->delay_left_sec = std::max(0.0, delay_sec);
  }
  return *this;
}

Tween& Tween::ease(Ease curve) {
  if (auto s = state_.lock()) {
    s->curve = curve;
  }
  return *this;
}

Tween& Tween::loops(int count, LoopMode mode) {
  if (auto s = state_.lock()) {
    // Any negative count means forever, and 0 is raised to 1.
    s->loops = count < 0 ? -1 : std::max(1, count);
    s->mode = mode;
  }
  return *this;
}

Tween& Tween::unscaled(bool on) {
  if (auto s = state_.lock()) {
    s->unscaled = on;
  }
  return *this;
}

Tween& Tween::onUpdate(std::function<void(float)> fn) {
  if (auto s = state_.lock()) {
    s->on_update = std::move(fn);
  }
  return *this;
}

Tween& Tween::onComplete(std::function<void()> fn) {
  if (auto s = state_.lock()) {
    s->on_complete = std::move(fn);
  }
  return *this;
}

Tween& Tween::link(Component& owner) {
  if (auto s = state_.lock()) {
    // Adds a TweenLink to the owner's node if it has none. Its token tells later steps whether
    // link_node may still be followed.
    TweenLink& l = TweenLink::of(owner.node());
    s->linked = true;
    s->link = l.token();
    s->link_node = &owner.node();
  }
  return *this;
}

Tween& Tween::orientToPath(bool on, float offset_deg) {
  if (auto s = state_.lock()) {
    s->orient = on;
    s->orient_offset_deg = offset_deg;
  }
  return *this;
}

void Tween::cancel() {
  if (auto s = state_.lock()) {
    // Only flags the state. Tweener::update() erases it after its loop, so a callback can cancel a
    // tween while the list is being walked.
    s->done = true;
  }
}

void Tween::complete() {
  auto s = state_.lock();
  if (!s || s->done) {
    return;
  }
  if (!linkAlive(*s) || nodeDying(s->target)) {
    s->done = true;
    return;
  }
  // A tween completed before its first step still needs its start value, since a ping-pong may end
  // there.
  if (!s->started) {
    begin(*s);
  }
  finish(*s);
}

bool Tween::active() const {
  auto s = state_.lock();
  return s && !s->done;
}

double Tween::duration() const {
  auto s = state_.lock();
  return s ? s->duration_sec : 0.0;
}

// ---- Tweener ----

Tweener::Tweener() = default;
Tweener::~Tweener() = default;

Tweener& Tweener::of(Node& node) {
  if (auto* t = node.getComponent<Tweener>()) {
    return *t;
  }
  return node.addComponent<Tweener>();
}

Tween Tweener::add(std::shared_ptr<TweenState> state) {
  state->target = &node();
  App* app = App::instance();
  // update() compares this stamp with the current frame and skips a match, which keeps a new tween
  // from stepping in the frame that made it.
  state->born_frame = app ? app->time().frameCount : 0;
  std::weak_ptr<TweenState> weak = state;
  tweens_.push_back(std::move(state));
  return Tween(std::move(weak));
}

Tween Tweener::moveTo(Vec2 target, double duration_sec, MoveSpace space) {
  auto s = std::make_shared<TweenState>();
  s->kind = TweenState::Kind::Move;
  s->to2 = target;
  s->space = space;
  s->duration_sec = duration_sec;
  return add(std::move(s));
}

Tween Tweener::scaleTo(Vec2 target, double duration_sec) {
  auto s = std::make_shared<TweenState>();
  s->kind = TweenState::Kind::Scale;
  s->to2 = target;
  s->duration_sec = duration_sec;
  return add(std::move(s));
}

Tween Tweener::rotateTo(float degrees, double duration_sec) {
  auto s = std::make_shared<TweenState>();
  s->kind = TweenState::Kind::Rotate;
  s->to1 = degrees;
  s->duration_sec = duration_sec;
  return add(std::move(s));
}

Tween Tweener::value(float from, float to, double duration_sec,
                     std::function<void(float)> on_value) {
  auto s = std::make_shared<TweenState>();
  s->kind = TweenState::Kind::Value;
  s->from1 = from;
  s->to1 = to;
  s->on_value = std::move(on_value);
  s->duration_sec = duration_sec;
  return add(std::move(s));
}

Tween Tweener::moveAlong(Path path, double duration_sec, MoveSpace space) {
  auto s = std::make_shared<TweenState>();
  s->kind = TweenState::Kind::Path;
  s->path = std::move(path);
  s->space = space;
  s->duration_sec = duration_sec;
  return add(std::move(s));
}

Tween Tweener::moveAlongAtSpeed(Path path, float speed_per_sec, MoveSpace space) {
  // A path of 300 units at speed 150 takes 2 s. A speed of zero or less gives duration 0, which
  // step() treats as an instant tween.
  double duration = speed_per_sec > 0.f ? static_cast<double>(path.length() / speed_per_sec) : 0.0;
  return moveAlong(std::move(path), duration, space);
}

void Tweener::cancelAll() {
  for (auto& s : tweens_) {
    s->done = true;
  }
}

void Tweener::completeAll() {
  // By index: onComplete may start new tweens here, which are left to run.
  std::size_t n = tweens_.size();
  // The list can shrink during a callback, so its current size is checked along with the count
  // taken at the start.
  for (std::size_t i = 0; i < n && i < tweens_.size(); ++i) {
    // This copy keeps the state alive if a callback clears the list or makes it reallocate.
    std::shared_ptr<TweenState> s = tweens_[i];
    Tween(s).complete();
    if (dying()) {
      cancelAll();
      return;
    }
  }
}

int Tweener::activeCount() const {
  return static_cast<int>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& s) { return !s->done; }));
}

bool Tweener::dying() const {
  return isDestroyed() || nodeDying(&node());
}

void Tweener::update() {
  if (tweens_.empty()) {
    return;
  }
  // A dying node's tweens are cancelled rather than completed, so none of their callbacks run.
  if (dying()) {
    cancelAll();
    return;
  }
  const Time& t = App::get().time();
  // By index: callbacks may add tweens to this node (they start next frame).
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    std::shared_ptr<TweenState> s = tweens_[i];
    if (s->done || s->born_frame == t.frameCount) {
      continue;
    }
    if (!linkAlive(*s)) {
      s->done = true;
      continue;
    }
    step(*s, s->unscaled ? t.unscaledDeltaTime : t.deltaTime);
    if (dying()) {
      cancelAll();
      break;
    }
  }
  // Erasing waits until the loop is over, so the indexes stay valid while callbacks run.
  std::erase_if(tweens_, [](const auto& s) { return s->done; });
}

void Tweener::onDestroy() {
  // A step in progress may still hold a copy of its state after the list is cleared; the done flag
  // tells it to run no further callbacks.
  cancelAll();
  tweens_.clear();
}

// ---- TweenLink ----

TweenLink::TweenLink() : alive_(std::make_shared<bool>(true)) {}

TweenLink::~TweenLink() {
  *alive_ = false;
}

TweenLink& TweenLink::of(Node& node) {
  // One TweenLink serves every tween linked to the same node.
  if (auto* l = node.getComponent<TweenLink>()) {
    return *l;
  }
  return node.addComponent<TweenLink>();
}

}  // namespace engine
