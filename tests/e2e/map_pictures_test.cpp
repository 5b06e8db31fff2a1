// The map's pictures while a player scrolls it end to end: the parts about to
// show are made ahead on a worker, and the picture cache stays in its budget.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "driver_session.hpp"

using nlohmann::json;

TEST(MapPictures, ScrollingTheWholeMapPrefetchesPartsAndStaysInTheBudget) {
  e2e::DriverSession game;
  game.send({{"cmd", "wait"}, {"seconds", 1.0}});
  ASSERT_TRUE(game.send({{"cmd", "press"}, {"node", "Canvas/Play"}}).value("ok", false));
  game.send({{"cmd", "wait"}, {"seconds", 2.0}});
  json s = game.send({{"cmd", "state"}});
  ASSERT_EQ(s["scene"]["name"], "LevelMap");
  const double start = s["map"]["offset"].get<double>();
  ASSERT_GT(start, 0.0) << "the map opens at level 1, at its bottom";
  json points = json::array();
  for (int y = 400; y <= 1500; y += 100) {
    points.push_back({540, y});
  }
  double offset = start;
  for (int fling = 0; fling < 40 && offset > 0.0; ++fling) {
    game.send({{"cmd", "drag"}, {"points", points}});
    game.send({{"cmd", "wait"}, {"seconds", 0.5}});
    s = game.send({{"cmd", "state"}});
    offset = s["map"]["offset"].get<double>();
    const json& render = s["render"];
    ASSERT_LE(render["texture_bytes"].get<double>(), render["texture_budget"].get<double>())
        << "after fling " << fling;
  }
  EXPECT_LT(offset, 1.0) << "reached the top of the map";
  const json& render = s["render"];
  EXPECT_GT(render["prefetched"].get<int>(), 0) << "parts were made ahead of the view";
  EXPECT_LE(render["texture_peak"].get<double>(), render["texture_budget"].get<double>());
  EXPECT_EQ(game.quit(), 0);
}
