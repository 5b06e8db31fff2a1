/*
 * Checks the geometry of the level map: where the 420 stops lie, how a scroll offset relates to
 * levels and parts, and what happens when the road file cannot be read. Content coordinates grow
 * downwards, while levels climb from part 1 at the bottom to part 7 at the top, so a higher level
 * has a smaller y. Most tests load the real road file through committed(); the last one feeds
 * damaged text to parse() and then checks the plain fallback road.
 */
#include "levelmap/level_map_layout.hpp"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/log_capture.hpp"

namespace {

using quillo::LevelMapLayout;

// Takes the asset folder from the environment, or "assets" relative to the working directory when
// the variable is unset. The null check matters because building a std::string from a null pointer
// is undefined.
LevelMapLayout committed() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  return LevelMapLayout::Load(std::string(dir ? dir : "assets") + "/art/map_path.json", 420);
}

TEST(LevelMapLayout, StopsComeFromTheArtInContentCoordinates) {
  LevelMapLayout l = committed();
  ASSERT_EQ(l.count(), 420);
  struct Case {
    int level;
    int part;
  };
  // The cases sit on the part borders. With 60 levels to a part, 60 closes part 1 and 61 opens
  // part 2; level 200 gives (200 - 1) / 60 + 1 = 4 in whole numbers.
  for (Case c : {Case{1, 1}, Case{60, 1}, Case{61, 2}, Case{200, 4}, Case{420, 7}}) {
    SCOPED_TRACE(c.level);
    const auto& s = l.stop(c.level);
    EXPECT_EQ(s.level, c.level);
    EXPECT_EQ(s.part, c.part);
    // A part's stops stay inside its own band of the content.
    EXPECT_GE(s.content.y, LevelMapLayout::partTop(c.part));
    // Strictly less, because the lower edge already belongs to the next band down.
    EXPECT_LT(s.content.y, LevelMapLayout::partTop(c.part) + LevelMapLayout::kPartHeight);
  }
  // Level 1 is at the very bottom of the map: 190, 1840 of part 1.
  EXPECT_FLOAT_EQ(l.stop(1).content.x, 190.f);
  // Six parts of 1920 lie above part 1, so its local y of 1840 becomes 11520 + 1840 = 13360.
  EXPECT_FLOAT_EQ(l.stop(1).content.y, 6 * 1920.f + 1840.f);
  // The road climbs: every level stands no lower than the one before it.
  for (int n = 2; n <= 420; ++n) {
    // Equal heights are allowed, since the road may run level between two stops.
    EXPECT_LE(l.stop(n).content.y, l.stop(n - 1).content.y) << n;
  }
}

TEST(LevelMapLayout, OffsetsCentreALevelAndStayInsideTheMap) {
  LevelMapLayout l = committed();
  const float view = 1920.f;
  // The largest offset that still fills the view; anything beyond it would show space below the
  // map.
  const float max = LevelMapLayout::kContentHeight - view;
  // Centring level 1 would need 13360 - 960 = 12400, which lies past the limit, so the result is
  // clamped.
  EXPECT_FLOAT_EQ(l.offsetForLevel(1, view), max) << "the bottom level pins the view to the bottom";
  EXPECT_FLOAT_EQ(l.offsetForLevel(420, view), 0.f) << "the top level pins it to the top";
  const float mid = l.offsetForLevel(200, view);
  // Level 200 is far from both ends, so no clamping applies and its stop lands in the middle of
  // the view.
  EXPECT_NEAR(mid + view / 2.f, l.stop(200).content.y, 0.5f);
  EXPECT_FLOAT_EQ(LevelMapLayout::clampOffset(-50.f, view), 0.f);
  EXPECT_FLOAT_EQ(LevelMapLayout::clampOffset(1e9f, view), max);
}

TEST(LevelMapLayout, VisibleButtonsAndPartsForAScrollOffset) {
  LevelMapLayout l = committed();
  const float view = 1920.f;
  struct Case {
    const char* what;
    float offset;
    int first;
    int last;
    std::vector<int> parts;
  };
  // This is 11520, so the half-way case looks at 10560 to 12480: the lower half of part 2, levels
  // 61 to 90, and the upper half of part 1, levels 31 to 60.
  const float bottom = LevelMapLayout::partTop(1);
  const Case cases[] = {
      {"the bottom part exactly", bottom, 1, 60, {1}},
      {"the top part exactly", 0.f, 361, 420, {7}},
      {"half way between parts 1 and 2", bottom - 960.f, 31, 90, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto v = l.visibleLevels(c.offset, view);
    // Has to be an ASSERT, because front() and back() on an empty list are undefined.
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.front(), c.first);
    EXPECT_EQ(v.back(), c.last);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    EXPECT_LE(v.size(), 70u) << "a screenful, never the whole map";
    EXPECT_EQ(LevelMapLayout::visibleParts(c.offset, view), c.parts);
  }
  // A margin readies the next rows before they scroll in.
  EXPECT_GT(l.visibleLevels(bottom - 960.f, view, 240.f).size(),
            l.visibleLevels(bottom - 960.f, view).size());
  EXPECT_EQ(LevelMapLayout::partAt(bottom, view), 1);
  // An offset past the end of the content still has to name a real part, here the bottom one.
  EXPECT_EQ(LevelMapLayout::partAt(LevelMapLayout::kContentHeight, view), 1);
  EXPECT_EQ(LevelMapLayout::partAt(0.f, view), 7);
}

TEST(LevelMapLayout, WaypointsRunAlongTheRoadEitherWay) {
  LevelMapLayout l = committed();
  auto up = l.waypoints(3, 7);
  // Both ends are included, so going from 3 to 7 gives five points. The reverse walk returns the
  // same number, starting at 7.
  ASSERT_EQ(up.size(), 5u);
  EXPECT_EQ(up.front(), l.stop(3).content);
  EXPECT_EQ(up.back(), l.stop(7).content);
  auto down = l.waypoints(7, 3);
  ASSERT_EQ(down.size(), 5u);
  EXPECT_EQ(down.front(), l.stop(7).content);
  EXPECT_EQ(l.waypoints(419, 420).size(), 2u);
}

TEST(LevelMapLayout, ADamagedRoadFileFallsBackToAPlainRoad) {
  struct Case {
    const char* what;
    const char* text;
  };
  // The three texts fail at different depths: unreadable syntax, a part number beyond the seven
  // that exist, and a valid stop where 420 are expected.
  const Case cases[] = {
      {"not JSON", "{nodes: ["},
      {"a stop off the map", R"({"nodes":[{"level":1,"part":9,"x":1,"y":1}]})"},
      {"too few stops", R"({"nodes":[{"level":1,"part":1,"x":1,"y":1}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new layout for each case, so a count of 0 cannot be hidden or faked by an earlier parse.
    LevelMapLayout l;
    testsupport::LogCapture log;
    EXPECT_FALSE(l.parse(c.text, 420));
    EXPECT_EQ(l.count(), 0) << "nothing half-read is kept";
  }
  LevelMapLayout fallback = LevelMapLayout::Fallback(420);
  ASSERT_EQ(fallback.count(), 420);
  // The fallback keeps the 60-levels-per-part division, so code that works out parts and visible
  // levels needs no special case for it.
  EXPECT_EQ(fallback.stop(61).part, 2);
  EXPECT_EQ(fallback.visibleLevels(LevelMapLayout::partTop(1), 1920.f).size(), 60u);
}

}  // namespace
