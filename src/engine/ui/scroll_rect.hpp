#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/component.hpp"
#include "engine/geometry.hpp"

namespace engine {

// A scrolling viewport: its node is the visible window and `content`, a child
// of it, is moved by dragging. After a release the content glides on and slows
// down (inertia); dragged past its ends it stretches like rubber and springs
// back (elastic), or stops at them (clamped). Drawing of everything below is
// clipped to the viewport, and taps outside the viewport never reach the
// content. Motion runs on unscaled time, so a paused game still scrolls.
class ScrollRect : public Component {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };
  using ListenerId = std::uint64_t;

  ScrollRect() = default;
  explicit ScrollRect(Node& content_node) : content(&content_node) {}

  Node* content = nullptr;
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity_sec = 0.1f;  // time to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second

  // Position from 0 to 1 on each axis: x 0 shows the left end, y 1 the top.
  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 position);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void setVerticalNormalizedPosition(float y);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void setHorizontalNormalizedPosition(float x);
  // Moves the content so that a node inside it is centred in the viewport, as
  // far as the content's ends allow.
  void scrollTo(const Node& target);

  Vec2 velocity() const { return velocity_; }
  void stopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }
  // Called with normalizedPosition() whenever the content moved.
  ListenerId addListener(std::function<void(Vec2)> fn);
  void removeListener(ListenerId id);

  void lateUpdate() override;
  void onDisable() override;
  void render(RenderContext& ctx, const DrawInfo& info) const override;
  void renderAfterChildren(RenderContext& ctx, const DrawInfo& info) const override;
  bool raycastTarget() const override;
  bool allowsRaycastInto(Vec2 canvas_point, const DrawInfo& info) const override;
  bool onBeginDrag(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onEndDrag(const PointerEvent& e) override;

 private:
  Rect viewBounds() const;
  Rect contentBounds() const;
  // Returns how far the content must move to stay inside its limits after
  // moving by delta.
  Vec2 calculateOffset(Vec2 delta) const;
  Vec2 canvasToLocalDelta(Vec2 canvas_delta) const;
  void setContentPosition(Vec2 position);
  void notify();

  Vec2 velocity_;
  bool dragging_ = false;
  Vec2 drag_start_pointer_;
  Vec2 content_start_;
  Vec2 prev_position_;
  bool has_prev_ = false;
  struct Listener {
    ListenerId id;
    std::function<void(Vec2)> fn;
  };
  std::vector<Listener> listeners_;
  ListenerId next_id_ = 1;
};

}  // namespace engine
