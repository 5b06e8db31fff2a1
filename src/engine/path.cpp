/*
 * Interpolates Catmull-Rom curves through control points and measures polylines so they can be
 * followed by distance. Both curve builders pad the controls with withEnds() and evaluate
 * catmullRomPoint() on four neighbouring points at a time. Path stores the running length at each
 * point when it is built, and its lookups search that table for the segment holding a distance.
 * Path::curved() joins the two halves by measuring a smoothed polyline.
 */
#include "engine/path.hpp"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Knot spacing below this counts as coincident points (avoids dividing by zero).
constexpr float kMinKnot = 1e-4f;

// A cubic that gives p1 at t 0 and p2 at t 1, where the other terms cancel. The tangent at p1 is
// half of p2 - p0.
Vec2 uniformPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
  float t2 = t * t;
  float t3 = t2 * t;
  return 0.5f * ((2.f * p1) + (p2 - p0) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                 (3.f * p1 - p0 - 3.f * p2 + p3) * t3);
}

// Barry and Goldman's pyramidal form, with knots spaced by the square root of
// the distance between control points.
Vec2 centripetalPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t) {
  auto knot = [](Vec2 a, Vec2 b) { return std::max(std::sqrt(distance(a, b)), kMinKnot); };
  float k0 = 0.f;
  float k1 = k0 + knot(p0, p1);
  float k2 = k1 + knot(p1, p2);
  float k3 = k2 + knot(p2, p3);
  // Maps t onto the middle knot interval. Gaps of 100, 400 and 100 put the knots at 0, 10, 30 and
  // 40, so t 0.5 gives 20.
  float k = k1 + (k2 - k1) * t;
  auto mix = [k](Vec2 a, Vec2 b, float ka, float kb) {
    return a * ((kb - k) / (kb - ka)) + b * ((k - ka) / (kb - ka));
  };
  // k lies outside the knots of a1 and a3, so these two extrapolate: with k 20 between knots 0 and
  // 10, the weights are -1 and 2. The later mixes blend them back into the curve.
  Vec2 a1 = mix(p0, p1, k0, k1);
  Vec2 a2 = mix(p1, p2, k1, k2);
  Vec2 a3 = mix(p2, p3, k2, k3);
  Vec2 b1 = mix(a1, a2, k0, k2);
  Vec2 b2 = mix(a2, a3, k1, k3);
  return mix(b1, b2, k1, k2);
}

// The control points with one extra point beyond each end.
std::vector<Vec2> withEnds(std::span<const Vec2> pts) {
  std::size_t n = pts.size();
  std::vector<Vec2> out;
  out.reserve(n + 2);
  // Closing takes exact equality of the end points. The extra points then come from across the
  // seam, skipping the duplicate, so the curve passes smoothly through the join.
  bool closed = n >= 3 && pts.front() == pts.back();
  out.push_back(closed ? pts[n - 2] : pts[0] + (pts[0] - pts[1]));
  out.insert(out.end(), pts.begin(), pts.end());
  // An open end is mirrored: a last point at x 30 after one at x 10 gets an extra point at x 50.
  out.push_back(closed ? pts[1] : pts[n - 1] + (pts[n - 1] - pts[n - 2]));
  return out;
}

}  // namespace

Vec2 catmullRomPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float t, CatmullRom kind) {
  // The control points themselves come out exactly, whatever the rounding.
  if (t <= 0.f) {
    return p1;
  }
  if (t >= 1.f) {
    return p2;
  }
  if (kind == CatmullRom::Uniform) {
    return uniformPoint(p0, p1, p2, p3, t);
  }
  return centripetalPoint(p0, p1, p2, p3, t);
}

std::vector<Vec2> catmullRomSmooth(std::span<const Vec2> controls, int steps_per_segment,
                                   CatmullRom kind) {
  // Too few points for a segment, so the input comes back as it is.
  if (controls.size() < 2) {
    return {controls.begin(), controls.end()};
  }
  int steps = std::max(1, steps_per_segment);
  std::vector<Vec2> c = withEnds(controls);
  std::size_t segments = controls.size() - 1;
  std::vector<Vec2> out;
  out.reserve(segments * static_cast<std::size_t>(steps) + 1);
  for (std::size_t i = 0; i < segments; ++i) {
    for (int s = 0; s < steps; ++s) {
      float t = static_cast<float>(s) / static_cast<float>(steps);
      // The padding shifts indices by one: c[i + 1] is controls[i], so this segment runs from
      // controls[i] to controls[i + 1].
      out.push_back(catmullRomPoint(c[i], c[i + 1], c[i + 2], c[i + 3], t, kind));
    }
  }
  // The inner loop stops short of t 1 so that joints aren't repeated, which leaves the last point
  // to add. Four controls at 16 steps give 49 points.
  out.push_back(controls.back());
  return out;
}

std::vector<Vec2> catmullRomSample(std::span<const Vec2> controls, int count, CatmullRom kind) {
  if (controls.empty() || count <= 0) {
    return {};
  }
  // A count of 1 is handled here because the spacing below divides by count - 1.
  if (controls.size() == 1 || count == 1) {
    return std::vector<Vec2>(static_cast<std::size_t>(count), controls.front());
  }
  std::vector<Vec2> c = withEnds(controls);
  std::size_t segments = controls.size() - 1;
  std::vector<Vec2> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    float u = static_cast<float>(k) / static_cast<float>(count - 1);
    float scaled = u * static_cast<float>(segments);
    // The last sample lands exactly on the segment count, and the limit turns it into t 1 of the
    // last segment. Three controls and five samples give scaled values 0, 0.5, 1, 1.5 and 2; the
    // last becomes segment 1 at t 1.
    auto i = std::min(static_cast<std::size_t>(scaled), segments - 1);
    float t = scaled - static_cast<float>(i);
    out.push_back(catmullRomPoint(c[i], c[i + 1], c[i + 2], c[i + 3], t, kind));
  }
  return out;
}

// Keeps one running length per point, starting at 0 and never falling, which the binary search in
// segmentAt() depends on. Repeated points give equal entries.
Path::Path(std::vector<Vec2> points) : points_(std::move(points)) {
  cumulative_.reserve(points_.size());
  float total = 0.f;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (i > 0) {
      total += distance(points_[i - 1], points_[i]);
    }
    cumulative_.push_back(total);
  }
}

// The length measured is that of the sampled polyline, so more steps bring it closer to the
// curve's own length.
Path Path::curved(std::span<const Vec2> controls, int steps_per_segment, CatmullRom kind) {
  return Path(catmullRomSmooth(controls, steps_per_segment, kind));
}

// Needs at least two points, or the upper clamp bound falls below the lower one. With lengths 0,
// 10 and 30, a distance of 10 belongs to segment 1, which starts there, and 30 is clamped back to
// segment 1.
std::size_t Path::segmentAt(float d) const {
  // First point whose distance from the start is past d; the segment ends there.
  auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), d);
  auto end = static_cast<std::size_t>(it - cumulative_.begin());
  return std::clamp<std::size_t>(end, 1, points_.size() - 1) - 1;
}

Vec2 Path::pointAtDistance(float d) const {
  if (points_.empty()) {
    return {};
  }
  if (points_.size() == 1 || d <= 0.f) {
    return points_.front();
  }
  if (d >= length()) {
    return points_.back();
  }
  std::size_t i = segmentAt(d);
  float span = cumulative_[i + 1] - cumulative_[i];
  // With lengths 10 and 30 around a distance of 15, t is 0.25.
  float t = span > 0.f ? (d - cumulative_[i]) / span : 0.f;
  return lerp(points_[i], points_[i + 1], t);
}

Vec2 Path::directionAtDistance(float d) const {
  if (points_.size() < 2 || length() <= 0.f) {
    return {};
  }
  // On a corner this picks the segment that leaves it, so the direction is the outgoing one.
  std::size_t i = segmentAt(std::clamp(d, 0.f, length()));
  // Skip segments of zero length (repeated points) in either direction.
  for (std::size_t j = i; j + 1 < points_.size(); ++j) {
    Vec2 v = points_[j + 1] - points_[j];
    if (float len = v.length(); len > 0.f) {
      return v * (1.f / len);
    }
  }
  // Reached when the path ends in repeated points, where nothing ahead has a length; the last real
  // segment before them then sets the direction.
  for (std::size_t j = i; j > 0; --j) {
    Vec2 v = points_[j] - points_[j - 1];
    if (float len = v.length(); len > 0.f) {
      return v * (1.f / len);
    }
  }
  return {};
}

}  // namespace engine
