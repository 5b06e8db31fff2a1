#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/geometry.hpp"
#include "engine/routine.hpp"

namespace engine {

class Node;
class App;
struct RenderContext;
struct DrawInfo;
struct PointerEvent;

// A piece of behaviour attached to a node. The engine drives it through hooks,
// called in this order over its life:
//
//   awake        once, when its node is first active in a live scene. When a
//                scene is activated, every component of it wakes before any
//                starts, and before any onEnable.
//   onEnable     each time it becomes active and enabled.
//   start        once, before its first update (at the start of the next frame's
//                update phase).
//   fixedUpdate  every fixed step (0.02 s of scaled time).
//   update       every frame, then lateUpdate after every update of the frame.
//   onDisable    each time it stops being active and enabled (also before destroy).
//   onDestroy    once, at the end of the frame in which it or its node was
//                destroyed; the memory is freed right after.
//   onPause(b)   when the app goes to the background (true) or returns (false).
//   onQuit       when the app quits, before the scene is torn down.
//
// Hooks may create nodes, change the tree, start routines and destroy things;
// destruction is always deferred to the end of the frame. render() must not
// change any state: it only draws.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();

  // Returns the node this component is attached to.
  Node& node() const { return *node_; }
  // Returns the component's own enabled switch.
  bool enabled() const { return enabled_; }
  // Turns the component on or off (onEnable/onDisable follow when its node is live).
  void setEnabled(bool on);
  // True when enabled, its node active in the hierarchy, awake and not destroyed.
  bool isActiveAndEnabled() const;
  bool isDestroyed() const { return destroyed_; }
  // Removes this component at the end of the frame.
  void destroy();

  // Lifecycle hooks.
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void fixedUpdate() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onPause(bool /*paused*/) {}
  virtual void onQuit() {}

  // Drawing: before and after the node's children. Never changes state.
  virtual void render(RenderContext& /*ctx*/, const DrawInfo& /*info*/) const {}
  virtual void renderAfterChildren(RenderContext& /*ctx*/, const DrawInfo& /*info*/) const {}

  // Pointer input. A raycast target makes its node hittable; the event goes to
  // the hit node and then up its parents until a handler returns true.
  virtual bool raycastTarget() const { return false; }
  // Returns false when the point must not reach this node's children (clipping,
  // a group that blocks input).
  virtual bool allowsRaycastInto(Vec2 /*canvas_point*/, const DrawInfo& /*info*/) const {
    return true;
  }
  virtual bool onPointerDown(const PointerEvent& /*e*/) { return false; }
  virtual bool onPointerUp(const PointerEvent& /*e*/) { return false; }
  virtual bool onPointerClick(const PointerEvent& /*e*/) { return false; }
  virtual bool onBeginDrag(const PointerEvent& /*e*/) { return false; }
  virtual void onDrag(const PointerEvent& /*e*/) {}
  virtual void onEndDrag(const PointerEvent& /*e*/) {}

  // What the headless driver lists under state.buttons: clickable controls and
  // their label in logical order.
  virtual bool isClickable() const { return false; }
  virtual std::string label() const { return {}; }

  // Routines: started at once (run to their first wait), resumed by the engine,
  // stopped when the component is destroyed or its node goes inactive.
  using RoutineId = std::uint64_t;
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();
  bool isRoutineRunning(RoutineId id) const;

  // Delayed calls on scaled time, optionally repeating, cancellable by id or
  // name; cancelled like routines.
  using InvokeId = std::uint64_t;
  InvokeId invoke(std::function<void()> fn, double delay_sec, double repeat_sec = -1.0,
                  std::string name = {});
  InvokeId invoke(std::string name, std::function<void()> fn, double delay_sec) {
    return invoke(std::move(fn), delay_sec, -1.0, std::move(name));
  }
  void cancelInvoke(InvokeId id);
  void cancelInvoke(std::string_view name);
  void cancelAllInvokes();
  bool isInvoking(std::string_view name) const;
  bool isInvoking() const { return !invokes_.empty(); }

  // Engine internals (called by Node, Scene and App).
  void stepRoutines(Routine::Phase phase);
  void runDueInvokes();
  bool hasPendingWork() const { return !routines_.empty() || !invokes_.empty(); }

 private:
  friend class Node;
  struct RunningRoutine {
    RoutineId id;
    Routine routine;
  };
  struct PendingInvoke {
    InvokeId id;
    std::string name;
    std::function<void()> fn;
    double due_sec;
    double repeat_sec;
  };

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabled_called_ = false;  // onEnable ran without a matching onDisable
  bool destroyed_ = false;
  bool destroy_done_ = false;
  std::vector<RunningRoutine> routines_;
  std::vector<PendingInvoke> invokes_;
  RoutineId next_routine_id_ = 1;
  InvokeId next_invoke_id_ = 1;

 public:
  // Lifecycle bookkeeping for Node/App.
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }
  void doAwake();
  void doEnable();
  void doDisable();
  void doStart();
  void doDestroy();
};

}  // namespace engine
