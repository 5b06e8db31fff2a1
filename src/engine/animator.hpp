#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/easing.hpp"

namespace engine {

class Node;

// What an animation track drives on its target node.
enum class AnimProperty {
  PositionX,  // anchoredPosition.x
  PositionY,
  ScaleX,
  ScaleY,
  Scale,  // both scale axes
  Rotation,
  Width,  // sizeDelta.x
  Height,
  GroupAlpha,  // alpha of the node's CanvasGroup
  Alpha,       // colour alpha (0..1) of the node's Image and Text
  Custom,      // a setter given with the track (colour, fill, ...)
};

// One keyframed float curve bound to a node below the animator's node, found
// by path each time it is sampled ("" is the animator's own node), so a track
// whose node is gone simply does nothing.
class AnimationTrack {
 public:
  using Setter = std::function<void(Node&, float)>;

  AnimationTrack(std::string target_path, AnimProperty property);
  AnimationTrack(std::string target_path, Setter setter);

  // Adds a key; ease shapes the way from this key to the next one.
  AnimationTrack& key(double time_sec, float value, Ease ease_to_next = Ease::Linear);
  // Returns the curve's value at a time (held flat before the first and after the last key).
  float valueAt(double time_sec) const;
  double lastKeyTime() const { return keys_.empty() ? 0.0 : keys_.back().time_sec; }
  void apply(Node& animator_node, double time_sec) const;

 private:
  struct Key {
    double time_sec;
    float value;
    Ease ease;
  };
  std::string target_path_;
  AnimProperty property_;
  Setter setter_;
  std::vector<Key> keys_;
};

// A named animation: tracks sampled together, plus named events at given times.
// Its length is the last key's time unless set; a looping clip wraps around.
class AnimationClip {
 public:
  explicit AnimationClip(std::string name, bool loop = false);

  AnimationTrack& track(std::string target_path, AnimProperty property);
  AnimationTrack& track(std::string target_path, AnimationTrack::Setter setter);
  AnimationClip& event(double time_sec, std::string name);
  AnimationClip& setLength(double length_sec);

  const std::string& name() const { return name_; }
  bool loops() const { return loop_; }
  double length() const;
  // Writes every track's value at the time into the nodes below root.
  void sample(Node& root, double time_sec) const;
  // Calls fn for each event in the time range (from, to].
  void eventsBetween(double from_sec, double to_sec,
                     const std::function<void(const std::string&)>& fn) const;

 private:
  struct Event {
    double time_sec;
    std::string name;
  };
  std::string name_;
  bool loop_;
  double length_sec_ = -1.0;
  std::vector<AnimationTrack> tracks_;
  std::vector<Event> events_;
};

// States, their clips and the transitions between them. A transition fires on a
// trigger, from one state or from any state (from = ""), or when the state's
// clip reaches an exit time (a fraction of its length; 1 = when it ends).
// Shared by every animator made from one object template.
class AnimatorController {
 public:
  AnimatorController& state(std::string name, std::shared_ptr<const AnimationClip> clip = nullptr,
                            double speed = 1.0);
  AnimatorController& transition(std::string from, std::string to, std::string trigger);
  AnimatorController& exitTransition(std::string from, std::string to,
                                     double exit_time_normalized = 1.0);
  // The state entered on enable; the first state added unless set.
  AnimatorController& defaultState(std::string name);

  struct State {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    double speed = 1.0;
  };
  struct Transition {
    std::string from;  // empty: any state
    std::string to;
    std::string trigger;  // empty: exit-time transition
    double exit_time = 1.0;
  };
  const std::vector<State>& states() const { return states_; }
  const std::vector<Transition>& transitions() const { return transitions_; }
  const State* find(std::string_view name) const;
  const std::string& defaultStateName() const;

 private:
  std::vector<State> states_;
  std::vector<Transition> transitions_;
  std::string default_state_;
};

// Plays an AnimatorController on its node. Triggers behave as in the usual
// animator: setTrigger fires a matching transition at once; a trigger that no
// transition takes stays set until one does (or resetTrigger). Enabling the
// animator (also re-activating its node) starts over in the default state.
// Runs on scaled time unless unscaled (for what must move while the game is
// paused at time scale 0: the screen fader, dialogs).
class Animator : public Component {
 public:
  explicit Animator(AnimatorController controller = {});

  void setController(AnimatorController controller);
  const AnimatorController& controller() const { return controller_; }

  // Enters a state at once, at a fraction of its clip.
  void play(std::string_view state, double normalized_time = 0.0);
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  bool isTriggerSet(std::string_view name) const;

  const std::string& currentStateName() const { return current_; }
  bool isInState(std::string_view name) const { return current_ == name; }
  // Seconds since the current state was entered, and that as a fraction of its clip.
  double stateTime() const { return state_time_sec_; }
  double normalizedTime() const;
  // Returns the length of a state's clip, or of a clip by its name (0 when unknown).
  double clipLength(std::string_view state_or_clip) const;
  const AnimationClip* clip(std::string_view clip_name) const;

  void setUnscaledTime(bool on) { unscaled_ = on; }
  bool unscaledTime() const { return unscaled_; }
  void setSpeed(double speed) { speed_ = speed; }
  // Keeps the current state over a disable/enable instead of starting over.
  void setKeepStateOnDisable(bool on) { keep_state_ = on; }

  // Called with the state's name each time a state is entered.
  void addStateEnteredListener(std::function<void(const std::string&)> fn);
  // Called with the event's name when the playing clip passes one of its events.
  void addEventListener(std::function<void(const std::string&)> fn);

  // Advances the animation by a time step (update() does this every frame).
  void advance(double dt_sec);

  void onEnable() override;
  void update() override;

 private:
  void enter(const std::string& name, double time_sec);
  // Takes the first pending trigger that a transition from the current state
  // uses; returns true when the state changed.
  bool takeTrigger();
  void sampleCurrent();

  AnimatorController controller_;
  std::string current_;
  double state_time_sec_ = 0.0;
  double speed_ = 1.0;
  bool unscaled_ = false;
  bool keep_state_ = false;
  int depth_ = 0;  // nested state changes from listeners
  std::int64_t entered_frame_ = -1;
  std::vector<std::string> triggers_;
  std::vector<std::function<void(const std::string&)>> entered_listeners_;
  std::vector<std::function<void(const std::string&)>> event_listeners_;
};

}  // namespace engine
