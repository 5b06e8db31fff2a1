/*
 * Moves a content node inside a viewport by drag, glide, spring or direct request. Drag events
 * place the content relative to where the drag began, while lateUpdate measures its speed; after
 * release, lateUpdate uses that velocity to glide, or springs the content back when it lies past
 * an end. calculateOffset is the shared limit check, and position changes go through
 * setContentPosition, which respects locked axes and tells the listeners. render and
 * renderAfterChildren must run as a pair, since one pushes the clip that the other pops.
 */
#include "engine/ui/scroll_rect.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app.hpp"
#include "engine/input.hpp"
#include "engine/node.hpp"
#include "engine/render/draw.hpp"
#include "engine/ui/canvas_group.hpp"

namespace engine {
namespace {

// How far content follows the pointer past its end: the further it is pulled,
// the less it gives, never more than one viewport.
float rubberDelta(float over, float view_size) {
  if (view_size <= 0.f) {
    return 0.f;
  }
  // With a view of 400, a pull of 100 gives 1 - 1/1.1375, about 0.121, so the content moves about
  // 48. The sign of over is kept.
  float a = std::abs(over);
  return (1.f - 1.f / (a * 0.55f / view_size + 1.f)) * view_size * (over < 0.f ? -1.f : 1.f);
}

// Critically damped spring towards target (the usual game-engine smooth damp).
float smoothDamp(float current, float target, float& velocity, float smooth_time, float dt) {
  // The floor keeps omega finite when the smooth time is zero.
  smooth_time = std::max(0.0001f, smooth_time);
  float omega = 2.f / smooth_time;
  float x = omega * dt;
  float exp = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float out = target + (change + temp) * exp;
  // Reaching or crossing the target ends the motion there with zero velocity, so the spring does
  // not swing past it.
  if ((target - current > 0.f) == (out > target)) {
    out = target;
    velocity = dt > 0.f ? (out - target) / dt : 0.f;
  }
  return out;
}

// Zero without an App, which makes lateUpdate skip all motion.
double frameDelta() {
  App* app = App::instance();
  return app ? app->time().unscaledDeltaTime : 0.0;
}

// Below this speed (canvas units per second) the content stops.
constexpr float kRestSpeed = 1.f;

}  // namespace

ScrollRect::ListenerId ScrollRect::addListener(std::function<void(Vec2)> fn) {
  // Ids count up and are not reused after removal, so an old id cannot remove a newer listener.
  ListenerId id = next_id_++;
  listeners_.push_back({id, std::move(fn)});
  return id;
}

void ScrollRect::removeListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void ScrollRect::notify() {
  if (listeners_.empty()) {
    return;
  }
  Vec2 n = normalizedPosition();
  // Iterating over a copy lets a listener add or remove listeners during the call. One removed in
  // this round may still be called once.
  auto snapshot = listeners_;
  for (auto& l : snapshot) {
    l.fn(n);
  }
}

Rect ScrollRect::viewBounds() const {
  return node().layoutRect();
}

Rect ScrollRect::contentBounds() const {
  if (!content) {
    return {};
  }
  // The result is in the viewport's own space, so it compares directly with viewBounds().
  Rect local = content->rect.localRect(viewBounds());
  Affine to_view = content->rect.toParent(local);
  return draw::bounds(to_view, local);
}

// With a view from 0 to 400 and content 1000 long, a start at 20 gives -20, and a start at -650
// ends at 350 and gives 50. Locked axes and unrestricted movement give 0.
Vec2 ScrollRect::calculateOffset(Vec2 delta) const {
  Vec2 offset;
  if (movementType == MovementType::Unrestricted || !content) {
    return offset;
  }
  Rect v = viewBounds();
  Rect b = contentBounds();
  b.x += delta.x;
  b.y += delta.y;
  auto axis = [](float view_min, float view_size, float min, float size) {
    // Content smaller than the view rests against the view's start.
    if (size <= view_size) {
      return view_min - min;
    }
    if (min > view_min) {
      return view_min - min;
    }
    if (min + size < view_min + view_size) {
      return view_min + view_size - (min + size);
    }
    return 0.f;
  };
  if (horizontal) {
    offset.x = axis(v.x, v.w, b.x, b.w);
  }
  if (vertical) {
    offset.y = axis(v.y, v.h, b.y, b.h);
  }
  return offset;
}

Vec2 ScrollRect::canvasToLocalDelta(Vec2 d) const {
  // Only the linear part of the inverse is applied: a delta has no position, so translation must
  // stay out.
  Affine inv = node().worldTransform().inverse();
  return {inv.a * d.x + inv.c * d.y, inv.b * d.x + inv.d * d.y};
}

void ScrollRect::setContentPosition(Vec2 position) {
  if (!content) {
    return;
  }
  Vec2& p = content->rect.anchoredPosition;
  // A locked axis keeps its present value, whatever the caller computed for it.
  if (!horizontal) {
    position.x = p.x;
  }
  if (!vertical) {
    position.y = p.y;
  }
  // Listeners hear only real changes, so writing the same position each frame stays silent.
  if (position != p) {
    p = position;
    notify();
  }
}

Vec2 ScrollRect::normalizedPosition() const {
  Rect v = viewBounds();
  Rect b = contentBounds();
  Vec2 n;
  float hidden_x = b.w - v.w;
  // Content that fits has no hidden part to divide by, so the result is 0 or 1 depending on
  // whether it sits past the view's start.
  n.x = hidden_x > 0.f ? (v.x - b.x) / hidden_x : (b.x > v.x ? 1.f : 0.f);
  float hidden_y = b.h - v.h;
  // Flipped because y grows downwards: view 400, content 1000 and content top at -150 give 1 -
  // 150/600 = 0.75.
  n.y = hidden_y > 0.f ? 1.f - (v.y - b.y) / hidden_y : (b.y > v.y ? 0.f : 1.f);
  return n;
}

void ScrollRect::setNormalizedPosition(Vec2 n) {
  if (!content) {
    return;
  }
  Rect v = viewBounds();
  Rect b = contentBounds();
  Vec2 p = content->rect.anchoredPosition;
  if (horizontal && b.w > v.w) {
    float want = v.x - std::clamp(n.x, 0.f, 1.f) * (b.w - v.w);
    // Shifts by the difference between wanted and present bounds, so the anchor's own origin does
    // not matter. An axis whose content fits is left alone.
    p.x += want - b.x;
  }
  if (vertical && b.h > v.h) {
    float want = v.y - (1.f - std::clamp(n.y, 0.f, 1.f)) * (b.h - v.h);
    p.y += want - b.y;
  }
  // Leftover speed would carry the content away from the requested place.
  velocity_ = {};
  setContentPosition(p);
}

void ScrollRect::setVerticalNormalizedPosition(float y) {
  // The other axis is read and written back, and velocity is cleared on both.
  setNormalizedPosition({normalizedPosition().x, y});
}

void ScrollRect::setHorizontalNormalizedPosition(float x) {
  setNormalizedPosition({x, normalizedPosition().y});
}

void ScrollRect::scrollTo(const Node& target) {
  if (!content) {
    return;
  }
  Affine view_inv = node().worldTransform().inverse();
  // Bounds in the viewport's space, however deeply the target is nested in the content.
  Rect t = draw::bounds(view_inv * target.worldTransform(), target.layoutRect());
  Rect v = viewBounds();
  Vec2 delta = v.center() - t.center();
  Vec2 p = content->rect.anchoredPosition + delta;
  // Keep the ends inside the view: a target near an end is shown, not centred.
  p = p + calculateOffset(p - content->rect.anchoredPosition);
  velocity_ = {};
  setContentPosition(p);
}

void ScrollRect::lateUpdate() {
  if (!content) {
    return;
  }
  auto dt = static_cast<float>(frameDelta());
  // Touching a gliding list stops it, as on a phone, also when the touch
  // lands on a control inside it.
  if (App* app = App::instance(); app && app->input().pointerPressedThisFrame() &&
                                  node().containsWorldPoint(app->input().pointerPosition())) {
    velocity_ = {};
  }
  Vec2 offset = calculateOffset({});
  Vec2 position = content->rect.anchoredPosition;
  // While a finger holds the content, onDrag alone places it. A zero dt would also break the
  // spring's maths.
  if (!dragging_ && (offset != Vec2{} || velocity_ != Vec2{}) && dt > 0.f) {
    float* pos[2] = {&position.x, &position.y};
    float* vel[2] = {&velocity_.x, &velocity_.y};
    const float off[2] = {offset.x, offset.y};
    for (int axis = 0; axis < 2; ++axis) {
      // Each axis chooses separately: one may spring back while the other still glides. The spring
      // starts from the glide speed, so a fling past the end slows smoothly.
      if (movementType == MovementType::Elastic && off[axis] != 0.f) {
        float speed = *vel[axis];
        *pos[axis] = smoothDamp(*pos[axis], *pos[axis] + off[axis], speed, elasticity_sec, dt);
        if (std::abs(speed) < kRestSpeed) {
          speed = 0.f;
        }
        *vel[axis] = speed;
      } else if (inertia) {
        *vel[axis] *= std::pow(decelerationRate, dt);
        if (std::abs(*vel[axis]) < kRestSpeed) {
          *vel[axis] = 0.f;
        }
        *pos[axis] += *vel[axis] * dt;
      } else {
        *vel[axis] = 0.f;
      }
    }
    if (movementType == MovementType::Clamped) {
      // The position is not yet written to the content, so the check gets the planned move as its
      // delta.
      Vec2 clamp = calculateOffset(position - content->rect.anchoredPosition);
      position = position + clamp;
      if (clamp.x != 0.f) {
        velocity_.x = 0.f;
      }
      if (clamp.y != 0.f) {
        velocity_.y = 0.f;
      }
    }
    if (!horizontal) {
      velocity_.x = 0.f;
    }
    if (!vertical) {
      velocity_.y = 0.f;
    }
    setContentPosition(position);
  }
  Vec2 now = content->rect.anchoredPosition;
  // Smooths the drag speed for the release: at 60 frames per second each frame blends in a sixth
  // of the newest value, and from 0.1 s on it replaces the old one.
  if (dragging_ && inertia && dt > 0.f && has_prev_) {
    Vec2 fresh = (now - prev_position_) * (1.f / dt);
    velocity_ = lerp(velocity_, fresh, std::min(1.f, dt * 10.f));
  }
  // Recorded on frames without a drag too, so the first dragged frame measures one frame of
  // travel.
  prev_position_ = now;
  has_prev_ = true;
}

void ScrollRect::onDisable() {
  // No end of drag need arrive for a disabled node, so both are reset here.
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::render(RenderContext& ctx, const DrawInfo& info) const {
  draw::pushClip(ctx, draw::bounds(info.world, info.rect));
}

void ScrollRect::renderAfterChildren(RenderContext& ctx, const DrawInfo& /*info*/) const {
  draw::popClip(ctx);
}

bool ScrollRect::raycastTarget() const {
  return CanvasGroup::raycastsAllowedAt(node());
}

bool ScrollRect::allowsRaycastInto(Vec2 canvas_point, const DrawInfo& info) const {
  return info.rect.contains(info.world.inverse().apply(canvas_point));
}

bool ScrollRect::onBeginDrag(const PointerEvent& e) {
  if (!content || (!horizontal && !vertical)) {
    return false;
  }
  // A one-way list leaves a drag across its direction to a list around it.
  Vec2 moved = e.position - e.pressPosition;
  // For a vertical list, a move of (30, 10) is refused and (10, 30) accepted; equal distances
  // count as vertical.
  if (horizontal != vertical) {
    bool mostly_horizontal = std::abs(moved.x) > std::abs(moved.y);
    if (mostly_horizontal != horizontal) {
      return false;
    }
  }
  dragging_ = true;
  velocity_ = {};
  // The drag starts where the press was, so the threshold travel is not lost.
  drag_start_pointer_ = e.pressPosition;
  // onDrag measures from this fixed start, so it must be set before the call below.
  content_start_ = content->rect.anchoredPosition;
  onDrag(e);
  return true;
}

void ScrollRect::onDrag(const PointerEvent& e) {
  if (!dragging_ || !content) {
    return;
  }
  // Total travel since the press, not a step per event, so rubber resistance is applied once and
  // does not build up.
  Vec2 delta = canvasToLocalDelta(e.position - drag_start_pointer_);
  Vec2 position = content_start_ + delta;
  if (!horizontal) {
    position.x = content->rect.anchoredPosition.x;
  }
  if (!vertical) {
    position.y = content->rect.anchoredPosition.y;
  }
  Vec2 offset = calculateOffset(position - content->rect.anchoredPosition);
  // This puts the content exactly at its limit; the elastic case then gives back part of the pull.
  // A pull 100 past the end of a 400 view rests about 48 past it.
  position = position + offset;
  if (movementType == MovementType::Elastic) {
    Rect v = viewBounds();
    if (offset.x != 0.f) {
      position.x -= rubberDelta(offset.x, v.w);
    }
    if (offset.y != 0.f) {
      position.y -= rubberDelta(offset.y, v.h);
    }
  }
  setContentPosition(position);
}

void ScrollRect::onEndDrag(const PointerEvent& /*e*/) {
  // velocity_ stays as measured, so lateUpdate can carry on from it.
  dragging_ = false;
}

}  // namespace engine
