#pragma once

#include <string>

#include "engine/geometry.hpp"
#include "engine/node.hpp"
#include "engine/particle_emitter.hpp"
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

// Adds a one-shot burst of star sparks at a point, played by whoever owns
// the moment (a star filling, a level-up, a shuffle).
inline engine::ParticleEmitter& burstFx(engine::Node& parent, const std::string& name,
                                        engine::Vec2 centre, engine::Color color, int count,
                                        float speed = 260.f) {
  engine::Node& n = place(parent, name, centre, {10.f, 10.f});
  engine::ParticleSettings fx;
  fx.duration_sec = 0.1;
  fx.rate_per_sec = 0.f;
  fx.bursts = {{0.0, count}};
  fx.lifetime_min_sec = 0.5f;
  fx.lifetime_max_sec = 0.9f;
  fx.speed_min = speed * 0.4f;
  fx.speed_max = speed;
  fx.drag_per_sec = 1.5f;
  fx.start_size = 26.f;
  fx.end_size = 4.f;
  fx.start_color = color;
  fx.end_color = {color.r, color.g, color.b, 0};
  fx.angular_speed_min_deg = -180.f;
  fx.angular_speed_max_deg = 180.f;
  fx.sprite = "art/star.svg";
  fx.seed = static_cast<std::uint32_t>(name.size() * 7919u + 13u);
  return n.addComponent<engine::ParticleEmitter>(fx);
}

}  // namespace quillo::scene_parts
