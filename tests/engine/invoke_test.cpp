/*
 * Checks the delayed calls that a component can schedule: single and repeating calls, cancelling
 * by id or by name, and the end of calls with their component. Time moves only through frames(),
 * at 1/60 second each, so the counts do not depend on the machine's speed.
 */
#include <gtest/gtest.h>

#include "engine_fixture.hpp"

using enginetest::EngineTest;

namespace {
// Adds nothing of its own; the tests only need some component to own the calls.
class InvokeHost : public engine::Component {};
}  // namespace

TEST_F(EngineTest, DelayedCallsRunOnceRepeatAndCancel) {
  load([](engine::Node& r) { r.addChild("H").addComponent<InvokeHost>(); });
  auto* host = root().child("H")->getComponent<InvokeHost>();
  int once = 0, repeat = 0, cancelled = 0;
  host->invoke([&] { ++once; }, 0.05);
  // First due after 0.1 seconds and then every 0.1, so one second of frames holds ten calls, the
  // last at its very end.
  host->invoke([&] { ++repeat; }, 0.1, 0.1, "tick");
  auto id = host->invoke([&] { ++cancelled; }, 0.05);
  host->cancelInvoke(id);
  frames(60);  // one second
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeat, 10);
  EXPECT_EQ(cancelled, 0);
  EXPECT_TRUE(host->isInvoking("tick"));
  host->cancelInvoke("tick");
  EXPECT_FALSE(host->isInvoking("tick"));
  frames(30);
  EXPECT_EQ(repeat, 10);
}

TEST_F(EngineTest, DelayedCallMayCancelAnotherDueInTheSameFrame) {
  load([](engine::Node& r) { r.addChild("H").addComponent<InvokeHost>(); });
  auto* host = root().child("H")->getComponent<InvokeHost>();
  int second = 0;
  // Declared before the first lambda, which captures it by reference and so sees the id assigned
  // two lines further down.
  engine::Component::InvokeId later = 0;
  // Both calls are due within the first frame of about 0.0167 seconds. The earlier one runs first
  // and cancels the other, which must then be dropped although its time has come.
  host->invoke([&] { host->cancelInvoke(later); }, 0.01);
  later = host->invoke([&] { ++second; }, 0.01);
  frames(3);
  EXPECT_EQ(second, 0);
}

TEST_F(EngineTest, DelayedCallsDieWithTheirComponent) {
  load([](engine::Node& r) { r.addChild("H").addComponent<InvokeHost>(); });
  auto* host = root().child("H")->getComponent<InvokeHost>();
  int calls = 0;
  host->invoke([&] { ++calls; }, 0.5);
  // Only the component is destroyed and its node stays, half a second before the call would be
  // due.
  host->destroy();
  frames(60);
  EXPECT_EQ(calls, 0);
}
