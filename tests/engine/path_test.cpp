/*
 * Checks the Catmull-Rom curve functions and the polyline that is looked up by distance. The curve
 * tests compare uniform and centripetal knots on the same kind of input: both must pass through
 * the control points, while repeated, uneven, paired and closed points probe the ends and the
 * spacing. The path tests use legs of round lengths, so that each expected point can be worked out
 * by hand, and finish with inputs that have no length.
 */
#include "engine/path.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::CatmullRom;
using engine::Path;
using engine::Vec2;

// Four unevenly spaced points, hence three segments; the index sums in the tests below rest on
// that number.
const std::vector<Vec2> kZigzag = {{0.f, 0.f}, {100.f, 50.f}, {130.f, 200.f}, {400.f, 210.f}};

// Compares each axis on its own. A tolerance of 0 demands the exact value and also fails on NaN.
void expectNear(Vec2 got, Vec2 want, float tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
}

TEST(CatmullRom, SmoothPassesThroughEveryControlPoint) {
  for (CatmullRom kind : {CatmullRom::Uniform, CatmullRom::Centripetal}) {
    const int steps = 8;
    auto pts = engine::catmullRomSmooth(kZigzag, steps, kind);
    // Neighbouring segments share their joint, so 3 segments of 8 steps give 25 points, not 27,
    // and control point i sits at index i * 8.
    ASSERT_EQ(pts.size(), (kZigzag.size() - 1) * steps + 1);
    for (std::size_t i = 0; i < kZigzag.size(); ++i) {
      expectNear(pts[i * steps], kZigzag[i], 1e-4f, "control point on the curve");
    }
  }
}

TEST(CatmullRom, UniformMatchesTheClassicFormula) {
  // Midpoint of a uniform segment: (-p0 + 9 p1 + 9 p2 - p3) / 16.
  Vec2 p0{0.f, 0.f}, p1{10.f, 0.f}, p2{20.f, 10.f}, p3{40.f, 10.f};
  Vec2 mid = engine::catmullRomPoint(p0, p1, p2, p3, 0.5f, CatmullRom::Uniform);
  // The sums come to (230 / 16, 80 / 16) = (14.375, 5).
  expectNear(mid, {(-0.f + 90.f + 180.f - 40.f) / 16.f, (0.f + 0.f + 90.f - 10.f) / 16.f}, 1e-4f,
             "midpoint");
}

TEST(CatmullRom, CentripetalHandlesRepeatedPoints) {
  // A finger that rests on one letter repeats the point; the curve must stay finite.
  std::vector<Vec2> pts = {{0.f, 0.f}, {50.f, 0.f}, {50.f, 0.f}, {100.f, 40.f}};
  for (Vec2 p : engine::catmullRomSmooth(pts, 6, CatmullRom::Centripetal)) {
    // Centripetal knots are spaced by the square root of the distance between points, so a
    // repeated point makes a gap of zero, and dividing by it would give NaN or infinity.
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_GE(p.x, -1.f);
    EXPECT_LE(p.x, 101.f);
  }
}

TEST(CatmullRom, CentripetalStaysNearUnevenControlPoints) {
  // Uniform knots overshoot on a short segment beside long ones; centripetal
  // knots keep the curve close to the polygon.
  std::vector<Vec2> pts = {{0.f, 0.f}, {300.f, 0.f}, {310.f, 10.f}, {310.f, 310.f}};
  auto maxOvershoot = [&](CatmullRom kind) {
    float worst = 0.f;
    for (Vec2 p : engine::catmullRomSmooth(pts, 32, kind)) {
      // The polygon lies within x <= 310 and y >= 0, so these two differences measure how far the
      // curve bulges past its right and top sides. Points inside count as 0 through the starting
      // value.
      worst = std::max({worst, p.x - 310.f, -p.y});
    }
    return worst;
  };
  EXPECT_LT(maxOvershoot(CatmullRom::Centripetal), maxOvershoot(CatmullRom::Uniform));
}

TEST(CatmullRom, TwoPointsGiveAStraightLine) {
  // A segment needs a neighbour on either side; with two points both have to be made up, and they
  // must stay on the line y = x.
  std::vector<Vec2> pts = {{0.f, 0.f}, {100.f, 100.f}};
  for (CatmullRom kind : {CatmullRom::Uniform, CatmullRom::Centripetal}) {
    for (Vec2 p : engine::catmullRomSmooth(pts, 10, kind)) {
      EXPECT_NEAR(p.x, p.y, 1e-3f);
    }
  }
}

TEST(CatmullRom, SampleSpreadsParameterEvenlyAndKeepsEnds) {
  // The wheel's line: 8 * (points + 2) samples over the curve.
  const int count = 8 * (static_cast<int>(kZigzag.size()) + 2);
  auto pts = engine::catmullRomSample(kZigzag, count, CatmullRom::Uniform);
  ASSERT_EQ(pts.size(), static_cast<std::size_t>(count));
  expectNear(pts.front(), kZigzag.front(), 1e-4f, "first");
  expectNear(pts.back(), kZigzag.back(), 1e-4f, "last");
  // With 3 segments, parameter 1/3 is the second control point: 3 * 15 + 1 samples.
  auto aligned = engine::catmullRomSample(kZigzag, 46, CatmullRom::Uniform);
  expectNear(aligned[15], kZigzag[1], 1e-3f, "control point 1");
  expectNear(aligned[30], kZigzag[2], 1e-3f, "control point 2");
  EXPECT_TRUE(engine::catmullRomSample({}, 10).empty());
  // A single sample has no interval to divide the parameter by, yet must still give one point.
  EXPECT_EQ(engine::catmullRomSample(kZigzag, 1).size(), 1u);
}

TEST(CatmullRom, ClosedPathJoinsSmoothly) {
  // The first point repeated at the end is what marks the path as closed.
  std::vector<Vec2> loop = {{0.f, 0.f}, {100.f, 0.f}, {100.f, 100.f}, {0.f, 100.f}, {0.f, 0.f}};
  auto pts = engine::catmullRomSmooth(loop, 400, CatmullRom::Centripetal);
  // Leaving and arriving at the start point the curve has the same direction.
  Vec2 out = pts[1] - pts[0];
  Vec2 in = pts[pts.size() - 1] - pts[pts.size() - 2];
  float cross = out.x * in.y - out.y * in.x;
  // The cross product over both lengths is the sine of the angle between the chords; 0.02 is a
  // little over one degree.
  EXPECT_NEAR(cross / (out.length() * in.length()), 0.f, 0.02f);
  // An open path would leave the start heading straight for the next point.
  EXPECT_GT(std::abs(out.y / out.length()), 0.5f);
}

TEST(Path, LooksUpPointsByDistance) {
  Path p({{0.f, 0.f}, {30.f, 0.f}, {30.f, 40.f}});
  EXPECT_FLOAT_EQ(p.length(), 70.f);
  struct Case {
    float d;
    Vec2 want;
  };
  // Distances outside 0 to 70 are held at the ends. 50 is 30 along the first leg and 20 down the
  // second, hence (30, 20).
  const Case cases[] = {{-5.f, {0.f, 0.f}},  {0.f, {0.f, 0.f}},    {15.f, {15.f, 0.f}},
                        {30.f, {30.f, 0.f}}, {50.f, {30.f, 20.f}}, {70.f, {30.f, 40.f}},
                        {99.f, {30.f, 40.f}}};
  for (const auto& c : cases) {
    expectNear(p.pointAtDistance(c.d), c.want, 1e-4f, "point");
  }
  // Half of 70 is 35, which is 5 past the corner.
  expectNear(p.pointAtFraction(0.5f), {30.f, 5.f}, 1e-4f, "half way");
  expectNear(p.directionAtDistance(10.f), {1.f, 0.f}, 1e-5f, "first leg");
  expectNear(p.directionAtDistance(60.f), {0.f, 1.f}, 1e-5f, "second leg");
}

TEST(Path, DegenerateInputsAreSafe) {
  EXPECT_EQ(Path().length(), 0.f);
  expectNear(Path().pointAtFraction(0.5f), {}, 0.f, "empty");
  Path dot({{5.f, 6.f}});
  expectNear(dot.pointAtFraction(0.7f), {5.f, 6.f}, 0.f, "one point");
  Path same({{5.f, 6.f}, {5.f, 6.f}});
  expectNear(same.pointAtFraction(0.7f), {5.f, 6.f}, 0.f, "zero length");
  // Two equal points have no direction; normalising their difference would divide by zero, so the
  // zero vector is expected.
  expectNear(same.directionAtDistance(0.f), {}, 0.f, "no direction");
}

}  // namespace
