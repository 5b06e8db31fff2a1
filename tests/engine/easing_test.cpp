/*
 * Checks the easing curves as plain functions, without an app or a scene. The end points and
 * clamping are tested for the whole list from allEases(), single values pin the formulas, and the
 * family test ties In, Out and InOut together at many points. A last test takes the curve names to
 * text and back.
 */
#include "engine/easing.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

using engine::Ease;

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (Ease e : engine::allEases()) {
    SCOPED_TRACE(std::string(engine::easeName(e)));
    // The ends are compared exactly, without a tolerance, so an animation lands on its target and
    // not just near it.
    EXPECT_EQ(engine::ease(e, 0.f), 0.f);
    EXPECT_EQ(engine::ease(e, 1.f), 1.f);
    EXPECT_EQ(engine::ease(e, -0.5f), 0.f) << "clamped below";
    EXPECT_EQ(engine::ease(e, 2.f), 1.f) << "clamped above";
  }
}

TEST(Easing, KnownValues) {
  struct Case {
    Ease curve;
    float t;
    float expected;
  };
  // The values follow from the usual formulas. InOutQuad at 0.75 is 1 - 2 * 0.25 * 0.25 = 0.875,
  // and InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625. The Back and Elastic curves may leave the range
  // 0 to 1, as InBack does with about -0.088.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},         {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},       {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuint, 0.5f, 0.5f},     {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::OutSine, 0.5f, 0.70710678f}, {Ease::InOutSine, 0.25f, 0.14644661f},
      {Ease::InExpo, 0.5f, 0.03125f},     {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.5f, 0.13397460f},  {Ease::OutCirc, 0.5f, 0.86602540f},
      {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::OutElastic, 0.5f, 1.015625f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(engine::ease(c.curve, c.t), c.expected, 1e-5f)
        << engine::easeName(c.curve) << " at " << c.t;
  }
}

// Out is In played backwards, and InOut is In squeezed into the first half and
// Out into the second: a wrong sign or exponent in any formula breaks this.
TEST(Easing, FamiliesAreConsistent) {
  struct Family {
    Ease in, out, in_out;
  };
  // Back and Elastic are not in this table; KnownValues checks them at single points only.
  const Family families[] = {
      {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
      {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
      {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
      {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
      {Ease::InSine, Ease::OutSine, Ease::InOutSine},
      {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
      {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
      {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
  };
  for (const auto& f : families) {
    SCOPED_TRACE(std::string(engine::easeName(f.in)));
    // Steps through 0.05 to 0.95. The ends are left to the first test.
    for (int i = 1; i < 20; ++i) {
      float t = static_cast<float>(i) / 20.f;
      EXPECT_NEAR(engine::ease(f.out, t), 1.f - engine::ease(f.in, 1.f - t), 1e-4f) << t;
      // For the Quad family, t = 0.25 gives InQuad(0.5) / 2 = 0.125, and t = 0.75 gives 0.5 +
      // OutQuad(0.5) / 2 = 0.875, the same value as in KnownValues.
      float expected_in_out = t < 0.5f ? engine::ease(f.in, 2.f * t) * 0.5f
                                       : 0.5f + engine::ease(f.out, 2.f * t - 1.f) * 0.5f;
      EXPECT_NEAR(engine::ease(f.in_out, t), expected_in_out, 1e-4f) << t;
    }
  }
}

TEST(Easing, NamesRoundTrip) {
  for (Ease e : engine::allEases()) {
    auto back = engine::easeFromName(engine::easeName(e));
    // An assert, not an expect, because the next line reads the optional.
    ASSERT_TRUE(back.has_value()) << engine::easeName(e);
    EXPECT_EQ(*back, e);
  }
  // An unknown name gives an empty optional and not some default curve.
  EXPECT_FALSE(engine::easeFromName("OutWobble").has_value());
}

}  // namespace
