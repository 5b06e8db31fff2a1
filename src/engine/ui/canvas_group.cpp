/*
 * Applies a group's alpha and input switches to its node and everything below. Alpha travels down
 * in ctx.alpha: render multiplies it in, and renderAfterChildren puts the old value back for what
 * follows. The input checks instead walk up the parents from the node asked about, and one enabled
 * group that says no is enough.
 */
#include "engine/ui/canvas_group.hpp"

#include <algorithm>

#include "engine/node.hpp"
#include "engine/render_context.hpp"

namespace engine {

void CanvasGroup::render(RenderContext& ctx, const DrawInfo& /*info*/) const {
  // A single saved value, so each render must be paired with renderAfterChildren before this group
  // renders again.
  outer_alpha_ = ctx.alpha;
  ctx.alpha *= std::clamp(alpha, 0.f, 1.f);
}

void CanvasGroup::renderAfterChildren(RenderContext& ctx, const DrawInfo& /*info*/) const {
  ctx.alpha = outer_alpha_;
}

bool CanvasGroup::allowsRaycastInto(Vec2 /*canvas_point*/, const DrawInfo& /*info*/) const {
  return blocksRaycasts;
}

bool CanvasGroup::interactableAt(const Node& node) {
  for (const Node* n = &node; n; n = n->parent()) {
    for (const auto& c : n->components()) {
      auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (g && g->isActiveAndEnabled() && !g->interactable) {
        return false;
      }
    }
  }
  return true;
}

bool CanvasGroup::raycastsAllowedAt(const Node& node) {
  for (const Node* n = &node; n; n = n->parent()) {
    for (const auto& c : n->components()) {
      auto* g = dynamic_cast<const CanvasGroup*>(c.get());
      if (g && g->isActiveAndEnabled() && !g->blocksRaycasts) {
        return false;
      }
    }
  }
  return true;
}

float CanvasGroup::drawAlpha(const RenderContext& ctx, const Component& graphic) {
  float a = ctx.alpha;
  bool after = false;
  for (const auto& c : graphic.node().components()) {
    if (c.get() == &graphic) {
      after = true;
      continue;
    }
    // Groups listed before the graphic are already in ctx.alpha and would count twice. With
    // ctx.alpha 0.8 and a later group at 0.5, the result is 0.4.
    if (!after) {
      continue;
    }
    auto* g = dynamic_cast<const CanvasGroup*>(c.get());
    if (g && g->isActiveAndEnabled()) {
      a *= std::clamp(g->alpha, 0.f, 1.f);
    }
  }
  return a;
}

}  // namespace engine
