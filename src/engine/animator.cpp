/*
 * Plays keyframed node animations through a small state machine. A clip bundles float tracks and
 * named events, a controller lists states with their clips and transitions, and the animator holds
 * the current state and its time. Each frame update() passes the time step to advance(), which
 * samples the clip into the node tree, reports events and follows triggers or exit times. State
 * changes by play(), trigger or exit time go through enter(), whose listeners may call back into
 * the animator, so code after a listener call cannot assume the same state or controller.
 */
#include "engine/animator.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/app.hpp"
#include "engine/node.hpp"
#include "engine/time.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace engine {
namespace {

// Bounds the state changes of one call, so two states that trigger each other
// from their listeners cannot hang the frame.
constexpr int kMaxChangesPerStep = 16;
const AnimatorController::State* findState(const AnimatorController& c, std::string_view name) {
  return c.find(name);
}

}  // namespace

// ---- AnimationTrack ----

AnimationTrack::AnimationTrack(std::string target_path, AnimProperty property)
    : target_path_(std::move(target_path)), property_(property) {}

AnimationTrack::AnimationTrack(std::string target_path, Setter setter)
    : target_path_(std::move(target_path)),
      property_(AnimProperty::Custom),
      setter_(std::move(setter)) {}

// Keeps keys_ sorted by time, which the binary search in valueAt() relies on. A key at a time
// already present goes after the existing one, so two keys at one time make a jump: the curve runs
// up to the first value and goes on from the second.
AnimationTrack& AnimationTrack::key(double time_sec, float value, Ease ease_to_next) {
  Key k{std::max(0.0, time_sec), value, ease_to_next};
  auto at = std::upper_bound(keys_.begin(), keys_.end(), k.time_sec,
                             [](double t, const Key& other) { return t < other.time_sec; });
  keys_.insert(at, k);
  return *this;
}

// The early returns leave only times between the first and last key, so the search finds neither
// begin() nor end() and both neighbours exist. Example: linear keys 0 at 0 s and 10 at 2 s give f
// = 0.25 and the value 2.5 at 0.5 s.
float AnimationTrack::valueAt(double t) const {
  if (keys_.empty()) {
    return 0.f;
  }
  if (t <= keys_.front().time_sec) {
    return keys_.front().value;
  }
  if (t >= keys_.back().time_sec) {
    return keys_.back().value;
  }
  auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](double v, const Key& k) { return v < k.time_sec; });
  const Key& b = *next;
  const Key& a = *(next - 1);
  double span = b.time_sec - a.time_sec;
  auto f = static_cast<float>(span > 0.0 ? (t - a.time_sec) / span : 1.0);
  return a.value + (b.value - a.value) * ease(a.ease, f);
}

void AnimationTrack::apply(Node& animator_node, double t) const {
  Node* n = target_path_.empty() ? &animator_node : animator_node.find(target_path_);
  // Without keys valueAt() would answer 0; returning here leaves the property as it is instead of
  // zeroing it.
  if (!n || keys_.empty()) {
    return;
  }
  float v = valueAt(t);
  RectTransform& r = n->rect;
  switch (property_) {
    case AnimProperty::PositionX:
      r.anchoredPosition.x = v;
      break;
    case AnimProperty::PositionY:
      r.anchoredPosition.y = v;
      break;
    case AnimProperty::ScaleX:
      r.localScale.x = v;
      break;
    case AnimProperty::ScaleY:
      r.localScale.y = v;
      break;
    case AnimProperty::Scale:
      r.localScale = {v, v};
      break;
    case AnimProperty::Rotation:
      r.rotation = v;
      break;
    case AnimProperty::Width:
      r.sizeDelta.x = v;
      break;
    case AnimProperty::Height:
      r.sizeDelta.y = v;
      break;
    case AnimProperty::GroupAlpha:
      if (auto* g = n->getComponent<CanvasGroup>()) {
        g->alpha = std::clamp(v, 0.f, 1.f);
      }
      break;
    case AnimProperty::Alpha: {
      // Clamped first, as a product above 255 would not fit the byte; 0.5 becomes 127.5 and rounds
      // to 128.
      auto a = static_cast<unsigned char>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
      if (auto* img = n->getComponent<Image>()) {
        img->color.a = a;
      }
      if (auto* txt = n->getComponent<Text>()) {
        txt->color.a = a;
      }
      break;
    }
    case AnimProperty::Custom:
      if (setter_) {
        setter_(*n, v);
      }
      break;
  }
}

// ---- AnimationClip ----

AnimationClip::AnimationClip(std::string name, bool loop) : name_(std::move(name)), loop_(loop) {}

// The returned reference points into tracks_ and may go stale when another track is added, so
// finish the keys of one track before starting the next.
AnimationTrack& AnimationClip::track(std::string target_path, AnimProperty property) {
  return tracks_.emplace_back(std::move(target_path), property);
}

AnimationTrack& AnimationClip::track(std::string target_path, AnimationTrack::Setter setter) {
  return tracks_.emplace_back(std::move(target_path), std::move(setter));
}

AnimationClip& AnimationClip::event(double time_sec, std::string name) {
  events_.push_back({std::max(0.0, time_sec), std::move(name)});
  std::stable_sort(events_.begin(), events_.end(),
                   [](const Event& a, const Event& b) { return a.time_sec < b.time_sec; });
  return *this;
}

AnimationClip& AnimationClip::setLength(double length_sec) {
  length_sec_ = std::max(0.0, length_sec);
  return *this;
}

// Unless set, the length is the latest key or event: keys ending at 1.5 s and an event at 2 s give
// 2 s, with the last pose held in between.
double AnimationClip::length() const {
  if (length_sec_ >= 0.0) {
    return length_sec_;
  }
  double len = 0.0;
  for (const auto& t : tracks_) {
    len = std::max(len, t.lastKeyTime());
  }
  for (const auto& e : events_) {
    len = std::max(len, e.time_sec);
  }
  return len;
}

// A 2 s loop asked for 5 s samples 1 s, and at exactly 2 s it samples 0, not its last key. The
// length check keeps a zero divisor away from fmod, which would give NaN.
void AnimationClip::sample(Node& root, double t) const {
  double len = length();
  if (loop_ && len > 0.0) {
    t = std::fmod(std::max(0.0, t), len);
  } else {
    t = std::clamp(t, 0.0, len);
  }
  for (const auto& track : tracks_) {
    track.apply(root, t);
  }
}

// Excluding from and including to lets consecutive calls share a boundary without reporting an
// event twice. For a 2 s loop with an event at 0.5 s, the range 1.5 to 4.6 touches laps 0 to 2:
// 0.5 is too early, 2.5 and 4.5 are reported.
void AnimationClip::eventsBetween(double from, double to,
                                  const std::function<void(const std::string&)>& fn) const {
  if (events_.empty() || to <= from) {
    return;
  }
  double len = length();
  if (!loop_ || len <= 0.0) {
    for (const auto& e : events_) {
      if (e.time_sec > from && e.time_sec <= to) {
        fn(e.name);
      }
    }
    return;
  }
  // A looping clip passes its events once per lap (bounded for absurd steps).
  double first = std::floor(from / len);
  double last = std::min(std::floor(to / len), first + 1000.0);
  for (double n = first; n <= last; n += 1.0) {
    double lap = n * len;
    for (const auto& e : events_) {
      double at = lap + e.time_sec;
      if (at > from && at <= to) {
        fn(e.name);
      }
    }
  }
}

// ---- AnimatorController ----

AnimatorController& AnimatorController::state(std::string name,
                                              std::shared_ptr<const AnimationClip> clip,
                                              double speed) {
  states_.push_back({std::move(name), std::move(clip), speed});
  return *this;
}

AnimatorController& AnimatorController::transition(std::string from, std::string to,
                                                   std::string trigger) {
  transitions_.push_back({std::move(from), std::move(to), std::move(trigger), 1.0});
  return *this;
}

// from has to name a state: advance() compares it with the current one and gives an empty name no
// any-state meaning. Times above 1 work too; 3.0 leaves a loop after three laps.
AnimatorController& AnimatorController::exitTransition(std::string from, std::string to,
                                                       double exit_time_normalized) {
  transitions_.push_back({std::move(from), std::move(to), {}, std::max(0.0, exit_time_normalized)});
  return *this;
}

AnimatorController& AnimatorController::defaultState(std::string name) {
  default_state_ = std::move(name);
  return *this;
}

const AnimatorController::State* AnimatorController::find(std::string_view name) const {
  for (const auto& s : states_) {
    if (s.name == name) {
      return &s;
    }
  }
  return nullptr;
}

const std::string& AnimatorController::defaultStateName() const {
  static const std::string kNone;
  if (!default_state_.empty()) {
    return default_state_;
  }
  return states_.empty() ? kNone : states_.front().name;
}

// ---- Animator ----

Animator::Animator(AnimatorController controller) {
  setController(std::move(controller));
}

// Selects the default state without entering it: nothing is sampled and no listener runs, so the
// constructor can call this before there is a node to write to.
void Animator::setController(AnimatorController controller) {
  controller_ = std::move(controller);
  triggers_.clear();
  current_ = controller_.defaultStateName();
  state_time_sec_ = 0.0;
}

// Triggers set while disabled are dropped here, unless the state is kept; then they stay pending
// for the next advance().
void Animator::onEnable() {
  if (keep_state_ && !current_.empty()) {
    return;
  }
  triggers_.clear();
  const std::string& def = controller_.defaultStateName();
  if (!def.empty()) {
    enter(def, 0.0);
  }
}

void Animator::play(std::string_view state, double normalized_time) {
  const auto* s = findState(controller_, state);
  if (!s) {
    spdlog::warn("animator: no state \"{}\" on {}", state, node().path());
    return;
  }
  double len = s->clip ? s->clip->length() : 0.0;
  enter(s->name, std::clamp(normalized_time, 0.0, 1.0) * len);
  while (takeTrigger()) {
  }
}

// A trigger is held at most once, so setting it again before it is taken adds nothing. The loop
// also lets older pending triggers fire from the state just reached.
void Animator::setTrigger(std::string_view name) {
  if (!isTriggerSet(name)) {
    triggers_.emplace_back(name);
  }
  if (isActiveAndEnabled()) {
    int changes = 0;
    while (changes++ < kMaxChangesPerStep && takeTrigger()) {
    }
  }
}

void Animator::resetTrigger(std::string_view name) {
  std::erase(triggers_, name);
}

bool Animator::isTriggerSet(std::string_view name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

// Not wrapped for loops: 5 s into a 2 s clip reads 2.5. A state without a clip reads 1, as if
// finished.
double Animator::normalizedTime() const {
  const auto* s = findState(controller_, current_);
  double len = (s && s->clip) ? s->clip->length() : 0.0;
  return len > 0.0 ? state_time_sec_ / len : 1.0;
}

double Animator::clipLength(std::string_view name) const {
  if (const auto* s = findState(controller_, name)) {
    return s->clip ? s->clip->length() : 0.0;
  }
  const AnimationClip* c = clip(name);
  return c ? c->length() : 0.0;
}

const AnimationClip* Animator::clip(std::string_view clip_name) const {
  for (const auto& s : controller_.states()) {
    if (s.clip && s.clip->name() == clip_name) {
      return s.clip.get();
    }
  }
  return nullptr;
}

void Animator::addStateEnteredListener(std::function<void(const std::string&)> fn) {
  entered_listeners_.push_back(std::move(fn));
}

void Animator::addEventListener(std::function<void(const std::string&)> fn) {
  event_listeners_.push_back(std::move(fn));
}

bool Animator::takeTrigger() {
  // The oldest trigger is tried first against both kinds of transition, so its any-state match
  // beats a from-state match of a newer trigger.
  for (auto it = triggers_.begin(); it != triggers_.end(); ++it) {
    const AnimatorController::Transition* hit = nullptr;
    // Transitions out of the current state win over any-state ones.
    for (const auto& t : controller_.transitions()) {
      if (t.trigger == *it && t.from == current_) {
        hit = &t;
        break;
      }
    }
    if (!hit) {
      for (const auto& t : controller_.transitions()) {
        if (t.trigger == *it && t.from.empty()) {
          hit = &t;
          break;
        }
      }
    }
    if (hit) {
      // Erased before entering, because listeners called by enter() may change triggers_ and
      // invalidate the iterator, or take this trigger a second time.
      triggers_.erase(it);
      enter(hit->to, 0.0);
      return true;
    }
  }
  return false;
}

// Name, time and frame are set first, then the pose is sampled, and only then do events and
// listeners run, so callbacks already find the new state and its pose in the nodes.
void Animator::enter(const std::string& name, double time_sec) {
  const auto* s = findState(controller_, name);
  if (!s) {
    spdlog::warn("animator: no state \"{}\" on {}", name, node().path());
    return;
  }
  // depth_ counts entries nested through listeners. The loops in setTrigger() and advance() bound
  // changes made one after another; this bounds the recursion.
  if (depth_ >= kMaxChangesPerStep) {
    spdlog::warn("animator: state changes loop on {} at \"{}\"", node().path(), name);
    return;
  }
  ++depth_;
  std::string entered = s->name;  // listeners may replace the controller
  current_ = entered;
  state_time_sec_ = time_sec;
  entered_frame_ = App::currentFrame();
  sampleCurrent();
  if (s->clip) {
    // Events at the very start (or skipped over by an entry time) fire on entry.
    s->clip->eventsBetween(-1e-9, time_sec, [this](const std::string& ev) {
      for (std::size_t i = 0; i < event_listeners_.size(); ++i) {
        event_listeners_[i](ev);
      }
    });
  }
  // Stops once a listener has moved on to another state, so the remaining ones are not told of a
  // state already left.
  for (std::size_t i = 0; i < entered_listeners_.size() && current_ == entered; ++i) {
    entered_listeners_[i](entered);
  }
  --depth_;
}

void Animator::sampleCurrent() {
  const auto* s = findState(controller_, current_);
  if (s && s->clip) {
    s->clip->sample(node(), state_time_sec_);
  }
}

// Each pass handles one state, later passes getting only the time left over from an exit. Example
// at speed 1: 0.9 s into a 1 s clip, a step of 0.3 gives 1.2; the exit fires with rest 0.2, and
// the next state is entered at 0 and moved on by 0.2.
void Animator::advance(double dt_sec) {
  for (int changes = 0; changes < kMaxChangesPerStep; ++changes) {
    const auto* s = findState(controller_, current_);
    if (!s) {
      return;
    }
    std::string name = s->name;
    double before = state_time_sec_;
    state_time_sec_ += dt_sec * speed_ * s->speed;
    // The step is spent; a continue below must not apply it again to the state that follows.
    dt_sec = 0.0;
    sampleCurrent();
    if (s->clip) {
      auto clip = s->clip;  // kept alive while listeners run
      clip->eventsBetween(before, state_time_sec_, [this](const std::string& ev) {
        for (std::size_t i = 0; i < event_listeners_.size(); ++i) {
          event_listeners_[i](ev);
        }
      });
    }
    if (current_ != name) {
      continue;  // an event listener moved the animator on
    }
    s = findState(controller_, current_);
    if (takeTrigger()) {
      continue;
    }
    // Without a clip the length is 0, so an exit transition is due at once. Among several due ones
    // the first added wins.
    double len = s->clip ? s->clip->length() : 0.0;
    const AnimatorController::Transition* exit = nullptr;
    for (const auto& t : controller_.transitions()) {
      if (t.trigger.empty() && t.from == current_ &&
          state_time_sec_ + kFrameTimeSlack >= t.exit_time * len) {
        exit = &t;
        break;
      }
    }
    if (!exit) {
      return;
    }
    // The time past the exit point belongs to the next state.
    double scale = speed_ * s->speed;
    double rest = std::max(0.0, state_time_sec_ - exit->exit_time * len);
    enter(exit->to, 0.0);
    if (rest <= 0.0 || scale <= 0.0) {
      return;
    }
    // Turns state time back into step time, because the next pass applies its own speeds: 0.1 s
    // left over at speed 2 is 0.05 s of step.
    dt_sec = rest / scale;
  }
}

void Animator::update() {
  // A state entered this frame starts moving next frame, whatever the order of
  // the components that set its trigger.
  if (entered_frame_ == App::currentFrame()) {
    return;
  }
  const Time& t = App::get().time();
  advance(unscaled_ ? t.unscaledDeltaTime : t.deltaTime);
}

}  // namespace engine
