#pragma once

#include "engine/component.hpp"

namespace engine {

// Groups a subtree for fading and input: alpha multiplies the drawing of the
// node and everything below it, interactable=false greys out and disables the
// controls below, blocksRaycasts=false lets taps pass through the subtree to
// whatever lies beneath.
class CanvasGroup : public Component {
 public:
  CanvasGroup() = default;
  explicit CanvasGroup(float alpha_value) : alpha(alpha_value) {}

  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;

  void render(RenderContext& ctx, const DrawInfo& info) const override;
  void renderAfterChildren(RenderContext& ctx, const DrawInfo& info) const override;
  bool allowsRaycastInto(Vec2 canvas_point, const DrawInfo& info) const override;

  // True unless a group on the node or above it turns interaction off.
  static bool interactableAt(const Node& node);
  // True unless a group on the node or above it lets taps pass through.
  static bool raycastsAllowedAt(const Node& node);
  // Returns the alpha a graphic must apply itself: the ctx alpha and the groups
  // of its own node that come after it in the component list (those have not
  // drawn yet, so their alpha is not in ctx).
  static float drawAlpha(const RenderContext& ctx, const Component& graphic);

 private:
  mutable float outer_alpha_ = 1.f;
};

}  // namespace engine
