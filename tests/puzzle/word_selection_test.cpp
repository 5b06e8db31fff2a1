#include "puzzle/word_selection.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "puzzle/wheel_geometry.hpp"

namespace quillo {
namespace {

// A wheel as the puzzle scene lays it out: slots 2.2 times the wheel's units,
// 71 canvas units of catch radius.
struct Wheel {
  explicit Wheel(int letters) {
    for (engine::Vec2 p : WheelGeometry::SlotPositions(letters)) {
      slots.push_back({540.f + 2.2f * p.x, 1478.f - 2.2f * p.y});
    }
    selection.SetSlots(slots, 71.04f);
  }
  engine::Vec2 at(int slot) const { return slots[static_cast<std::size_t>(slot)]; }

  std::vector<engine::Vec2> slots;
  WordSelection selection;
};

// Moves the finger through points, one position per frame, and releases.
std::vector<int> drag(Wheel& w, const std::vector<engine::Vec2>& path) {
  w.selection.Press();
  for (engine::Vec2 p : path) {
    w.selection.Hold(p);
  }
  return w.selection.Release();
}

TEST(WordSelection, DragSequences) {
  Wheel w(5);
  const engine::Vec2 centre{540.f, 1478.f};
  // Straight out from slot 4, away from every other letter.
  const engine::Vec2 outside = w.at(4) + (w.at(4) - centre);
  struct Case {
    const char* what;
    std::vector<engine::Vec2> path;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"forward A B C", {w.at(0), w.at(1), w.at(2)}, {0, 1, 2}},
      {"back onto B after C takes C off", {w.at(0), w.at(1), w.at(2), w.at(1)}, {0, 1}},
      {"back onto A from A B C does nothing", {w.at(0), w.at(1), w.at(2), w.at(0)}, {0, 1, 2}},
      {"back twice unwinds two", {w.at(0), w.at(1), w.at(2), w.at(1), w.at(0)}, {0}},
      {"re-entering a chosen letter never adds it twice",
       {w.at(0), w.at(1), w.at(2), w.at(3), w.at(1), w.at(3)},
       {0, 1, 2, 3}},
      {"release outside keeps the word", {w.at(3), w.at(4), outside}, {3, 4}},
      {"the centre between letters chooses nothing", {centre, w.at(2), centre}, {2}},
      {"press away from the wheel", {outside}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drag(w, c.path), c.expected) << c.what;
  }
}

TEST(WordSelection, AContinuousFingerAlongAndBackGivesTheSameWords) {
  // A finger reports a position every few units: from slot 0 to 1 to 2, then
  // back onto 1, in 6-unit steps.
  Wheel w(5);
  std::vector<engine::Vec2> path;
  const int route[] = {0, 1, 2, 1};
  for (std::size_t k = 0; k + 1 < std::size(route); ++k) {
    const engine::Vec2 a = w.at(route[k]);
    const engine::Vec2 b = w.at(route[k + 1]);
    const int steps = static_cast<int>(engine::distance(a, b) / 6.f);
    for (int s = 0; s < steps; ++s) {
      path.push_back(engine::lerp(a, b, static_cast<float>(s) / static_cast<float>(steps)));
    }
  }
  path.push_back(w.at(1));
  EXPECT_EQ(drag(w, path), (std::vector<int>{0, 1}));
}

TEST(WordSelection, JumpsBetweenSlotCentresPickOnlyThoseSlots) {
  // The driver's spell moves from slot centre to slot centre in one frame;
  // for 7 letters skipping a neighbour must not pick it up on the way.
  Wheel w(7);
  EXPECT_EQ(drag(w, {w.at(0), w.at(2), w.at(4), w.at(6)}), (std::vector<int>{0, 2, 4, 6}));
  EXPECT_EQ(drag(w, {w.at(5), w.at(1), w.at(3)}), (std::vector<int>{5, 1, 3}));
}

TEST(WordSelection, AFastSwipeAcrossALetterStillCatchesIt) {
  // One frame from just outside slot 0, across slot 1's centre, to slot 2:
  // the letter in between joins, as a finger moving over it would.
  Wheel w(6);
  const engine::Vec2 a = w.at(0);
  const engine::Vec2 b = w.at(1);
  const engine::Vec2 beyond = b + (b - a);
  EXPECT_EQ(drag(w, {a, beyond}), (std::vector<int>{0, 1}));
}

TEST(WordSelection, LinePointsFollowTheFinger) {
  Wheel w(4);
  w.selection.Press();
  EXPECT_TRUE(w.selection.LinePoints({0.f, 0.f}).empty()) << "no slot, no line";
  w.selection.Hold(w.at(0));
  const engine::Vec2 near_a = w.at(0) + engine::Vec2{10.f, 0.f};
  EXPECT_EQ(w.selection.LinePoints(near_a).size(), 2u) << "one slot: always the finger";
  w.selection.Hold(w.at(1));
  const engine::Vec2 near_b = w.at(1) + engine::Vec2{20.f, 0.f};
  EXPECT_EQ(w.selection.LinePoints(near_b).size(), 2u) << "finger too close to the last slot";
  const engine::Vec2 far = w.at(1) + engine::Vec2{0.f, 200.f};
  EXPECT_EQ(w.selection.LinePoints(far).size(), 3u);
}

}  // namespace
}  // namespace quillo
