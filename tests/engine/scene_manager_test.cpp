/*
 * Checks that scenes can be looked up by number or name, and that a requested load takes effect
 * only as the frame ends.
 */
#include <gtest/gtest.h>

#include "engine_fixture.hpp"

using enginetest::EngineTest;

TEST_F(EngineTest, ScenesAreFoundByIndexAndName) {
  app_->scenes().registerScene(3, "Lexora", [](engine::Scene& s) { s.root().addChild("X"); });
  EXPECT_EQ(app_->scenes().indexOf("Lexora"), 3);
  EXPECT_EQ(app_->scenes().nameOf(3), "Lexora");
  EXPECT_FALSE(app_->scenes().indexOf("Nope").has_value());
  app_->scenes().loadScene("Lexora");
  EXPECT_EQ(app_->scenes().activeScene(), nullptr) << "loads happen at the end of the frame";
  frames(1);
  ASSERT_NE(app_->scenes().activeScene(), nullptr);
  EXPECT_EQ(app_->scenes().activeScene()->buildIndex(), 3);
  EXPECT_NE(app_->scenes().activeScene()->root().child("X"), nullptr);
}

TEST_F(EngineTest, LoadingAnUnknownIndexKeepsTheCurrentScene) {
  load([](engine::Node& r) { r.addChild("Here"); });
  // The request has no effect, so the node built earlier must survive the frame in which a switch
  // would have happened.
  app_->scenes().loadScene(42);
  frames(1);
  EXPECT_NE(root().child("Here"), nullptr);
}
