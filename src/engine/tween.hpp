#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/component.hpp"
#include "engine/easing.hpp"
#include "engine/geometry.hpp"
#include "engine/path.hpp"

namespace engine {

class Node;

// How a tween with several loops repeats: from the start each time, or back and
// forth (each leg counts as one loop).
enum class LoopMode { Restart, PingPong };

// Which position a move or path tween drives: the node's anchoredPosition, or
// its pivot's canvas position (kept right even when the node is re-parented).
enum class MoveSpace { Anchored, World };

namespace detail {
struct TweenState;
}

// A handle to a running tween. Setters return the handle, so a tween is set up
// in one expression; they take effect before the tween's first step, which is
// always the frame after it was made. A handle outlives its tween safely: once
// the tween has finished, was cancelled or died with its node, every call is a
// no-op and active() is false.
//
// Callbacks: onUpdate(progress) runs once per step with the eased progress (0 at
// the start value, 1 at the target); onComplete runs once, after the last
// onUpdate. A cancelled tween runs neither again.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::weak_ptr<detail::TweenState> state) : state_(std::move(state)) {}

  // Waits before starting; the start value is read when the wait is over.
  Tween& delay(double delay_sec);
  Tween& ease(Ease curve);
  // Plays count times in all (-1 = forever).
  Tween& loops(int count, LoopMode mode = LoopMode::Restart);
  // Runs on real time, so it goes on while the game is paused at time scale 0.
  Tween& unscaled(bool on = true);
  Tween& onUpdate(std::function<void(float progress)> fn);
  Tween& onComplete(std::function<void()> fn);
  // Also dies with the node of this component (typically the one that started
  // the tween and whose members the callbacks use).
  Tween& link(Component& owner);
  // Path tweens: turn the node along the direction of travel (0 degrees = +x).
  Tween& orientToPath(bool on = true, float offset_deg = 0.f);

  // Stops at once; no callback runs.
  void cancel();
  // Jumps to the end of the last loop, then runs onUpdate and onComplete.
  void complete();
  bool active() const;
  // Returns the duration of one loop in seconds (0 for a dead handle).
  double duration() const;

 private:
  std::weak_ptr<detail::TweenState> state_;
};

// Runs the tweens of the node it sits on. Get it with Tweener::of(node); the
// tweens die with the node (or the component, or an owner given with link()),
// and pause while the node is inactive. Tweens step in the update phase on the
// engine clock: scaled time unless a tween is unscaled.
class Tweener : public Component {
 public:
  Tweener();
  ~Tweener() override;

  // Returns the node's tweener, adding one when it has none.
  static Tweener& of(Node& node);

  // Moves anchoredPosition (or the canvas position) to a target.
  Tween moveTo(Vec2 target, double duration_sec, MoveSpace space = MoveSpace::Anchored);
  Tween scaleTo(Vec2 target, double duration_sec);
  Tween scaleTo(float target, double duration_sec) {
    return scaleTo(Vec2{target, target}, duration_sec);
  }
  Tween rotateTo(float degrees, double duration_sec);
  // Calls on_value with the value going from `from` to `to` each step.
  Tween value(float from, float to, double duration_sec, std::function<void(float)> on_value);
  // Moves along a path in the given time, at constant speed along its length
  // (the easing curve, if any, shapes that speed).
  Tween moveAlong(Path path, double duration_sec, MoveSpace space = MoveSpace::Anchored);
  // Moves along a path at a constant speed in units per second.
  Tween moveAlongAtSpeed(Path path, float speed_per_sec, MoveSpace space = MoveSpace::Anchored);

  // Cancels every tween of this node, or completes them (running onComplete).
  void cancelAll();
  void completeAll();
  // Returns how many tweens are still running.
  int activeCount() const;

  void update() override;
  void onDestroy() override;

 private:
  Tween add(std::shared_ptr<detail::TweenState> state);
  bool dying() const;

  std::vector<std::shared_ptr<detail::TweenState>> tweens_;
};

// Marks a node as alive for the tweens linked to it; added by Tween::link().
class TweenLink : public Component {
 public:
  TweenLink();
  ~TweenLink() override;
  static TweenLink& of(Node& node);
  // Returns a flag that turns false when the node starts dying or is freed.
  std::weak_ptr<const bool> token() const { return alive_; }
  void onDestroy() override { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_;
};

}  // namespace engine
