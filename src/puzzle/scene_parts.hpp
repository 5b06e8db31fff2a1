#pragma once

#include <string>

#include "engine/geometry.hpp"
#include "engine/node.hpp"
#include "puzzle/shape.hpp"

namespace quillo::scene_parts {

// The puzzle scene's palette, shared by its board, wheel and play parts.
inline constexpr engine::Color kWhite{255, 255, 255, 255};
inline constexpr engine::Color kGold{255, 196, 64, 255};
inline constexpr engine::Color kGoldDark{224, 140, 30, 255};

// Places a child by its centre in the parent's top-left based space.
inline engine::Node& place(engine::Node& parent, const std::string& name, engine::Vec2 centre,
                           engine::Vec2 size) {
  engine::Node& n = parent.addChild(name);
  n.rect.anchorMin = n.rect.anchorMax = {0.f, 0.f};
  n.rect.pivot = {0.5f, 0.5f};
  n.rect.anchoredPosition = centre;
  n.rect.sizeDelta = size;
  return n;
}

// Gives a node a rounded shape, optionally shaded towards its bottom.
inline Shape& shape(engine::Node& n, engine::Color c, float corner,
                    engine::Color bottom = {0, 0, 0, 0}) {
  auto& s = n.addComponent<Shape>(c, corner);
  s.bottomColor = bottom;
  return s;
}

}  // namespace quillo::scene_parts
