#pragma once

#include <initializer_list>
#include <span>
#include <vector>

#include "engine/geometry.hpp"

namespace engine {

// How a Catmull-Rom curve spaces its knots. Uniform is the classic curve (the one
// most tweening libraries draw); centripetal (alpha 0.5) never forms cusps or
// loops when control points are unevenly spaced, so it is the default.
enum class CatmullRom { Uniform, Centripetal };

// Returns the point at t in [0, 1] of the Catmull-Rom segment from p1 to p2.
Vec2 catmullRomPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t,
                     CatmullRom kind = CatmullRom::Centripetal);

// Returns a smooth polyline through every control point: steps_per_segment
// points per segment plus the last point, so control point i is output point
// i * steps_per_segment. Each end gets one extra control point beyond it (the
// neighbour mirrored through the end point); a path whose first and last points
// are equal is treated as a closed loop.
std::vector<Vec2> catmullRomSmooth(std::span<const Vec2> controls, int steps_per_segment,
                                   CatmullRom kind = CatmullRom::Centripetal);

// Returns count points at evenly spaced parameter values over the whole curve
// (the first and last are the end control points), with the same end handling.
std::vector<Vec2> catmullRomSample(std::span<const Vec2> controls, int count,
                                   CatmullRom kind = CatmullRom::Centripetal);

// A polyline with its arc length measured, for moving along at constant speed.
// Positions are looked up by distance from the start or by fraction of the
// length, both clamped to the ends.
class Path {
 public:
  Path() = default;
  // Straight segments from point to point.
  explicit Path(std::vector<Vec2> points);
  // A Catmull-Rom curve through the control points, sampled densely.
  static Path curved(std::span<const Vec2> controls, int steps_per_segment = 16,
                     CatmullRom kind = CatmullRom::Centripetal);
  static Path curved(std::initializer_list<Vec2> controls, int steps_per_segment = 16,
                     CatmullRom kind = CatmullRom::Centripetal) {
    return curved(std::span<const Vec2>(controls.begin(), controls.size()), steps_per_segment,
                  kind);
  }

  const std::vector<Vec2>& points() const { return points_; }
  bool empty() const { return points_.empty(); }
  float length() const { return cumulative_.empty() ? 0.f : cumulative_.back(); }

  Vec2 pointAtDistance(float distance) const;
  Vec2 pointAtFraction(float fraction) const { return pointAtDistance(fraction * length()); }
  // Returns the unit direction of travel at a distance (zero for a path without length).
  Vec2 directionAtDistance(float distance) const;

 private:
  // Returns the index of the segment that holds the distance.
  std::size_t segmentAt(float distance) const;

  std::vector<Vec2> points_;
  std::vector<float> cumulative_;  // length from the start to each point
};

}  // namespace engine
