/*
 * Checks that an event calls listeners in the order they were added, and that one removing itself
 * during a raise does not make the next be skipped.
 */
#include "player/event.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Event, CallsListenersInOrderAndLetsThemRemoveThemselves) {
  quillo::Event<int> event;
  std::vector<std::string> calls;
  quillo::Event<int>::Handle first = 0;
  first = event.Add([&](int v) {
    calls.push_back("first " + std::to_string(v));
    event.Remove(first);
  });
  event.Add([&](int v) { calls.push_back("second " + std::to_string(v)); });
  event.Raise(1);
  event.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "second 1", "second 2"}));
  // An unknown handle is ignored and the remaining listener stays.
  event.Remove(12345);
  EXPECT_EQ(event.size(), 1u);
  quillo::Event<> empty;
  empty.Raise();
}

}  // namespace
