#pragma once

#include "engine/geometry.hpp"

namespace engine {

// Where a node sits inside its parent, in the manner of UI layouts: anchors are
// fractions of the parent's rect (0,0 top-left, 1,1 bottom-right), the pivot is
// a fraction of the node's own rect, and the node's size is the anchor span plus
// sizeDelta. Scale and rotation turn around the pivot and apply to children too.
struct RectTransform {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.f, 0.f};
  Vec2 sizeDelta{100.f, 100.f};
  Vec2 localScale{1.f, 1.f};
  float rotation = 0.f;  // degrees, clockwise on screen

  // Returns the node's rect in its parent's local space (no scale or rotation).
  Rect localRect(const Rect& parent) const {
    float ax0 = parent.x + anchorMin.x * parent.w;
    float ay0 = parent.y + anchorMin.y * parent.h;
    float ax1 = parent.x + anchorMax.x * parent.w;
    float ay1 = parent.y + anchorMax.y * parent.h;
    float w = (ax1 - ax0) + sizeDelta.x;
    float h = (ay1 - ay0) + sizeDelta.y;
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
  }

  // Returns the transform from this node's space to its parent's space.
  Affine toParent(const Rect& local) const {
    Vec2 p{local.x + local.w * pivot.x, local.y + local.h * pivot.y};
    return Affine::translate(p) * Affine::rotate(rotation) * Affine::scale(localScale) *
           Affine::translate({-p.x, -p.y});
  }

  // Fills the parent: anchors at the corners, no offset.
  void stretch() {
    anchorMin = {0.f, 0.f};
    anchorMax = {1.f, 1.f};
    sizeDelta = {0.f, 0.f};
    anchoredPosition = {0.f, 0.f};
  }
};

}  // namespace engine
