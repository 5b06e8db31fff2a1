/*
 * Keeps scheduled notifications in a plain vector that tests can read directly, next to counters
 * of schedule() and cancelAll() calls.
 */
#pragma once

#include <algorithm>
#include <vector>

#include "platform/notifications.hpp"

namespace testsupport {

// An in-memory notification service that also counts what was asked of it.
class FakeNotifications final : public platform::Notifications {
 public:
  bool schedule(const Item& item) override {
    ++scheduled;
    // Scheduling an id again replaces the earlier item, so ids stay unique, yet the counter still
    // rises.
    std::erase_if(items, [&](const Item& it) { return it.id == item.id; });
    items.push_back(item);
    return true;
  }
  void cancel(std::int32_t id) override {
    std::erase_if(items, [&](const Item& it) { return it.id == id; });
  }
  void cancelAll() override {
    ++cancelAlls;
    items.clear();
  }
  std::vector<Item> list() const override {
    auto out = items;
    // Sorts a copy by fire time; items due at the same time keep their scheduling order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Item& a, const Item& b) { return a.fire_at_utc < b.fire_at_utc; });
    return out;
  }

  std::vector<Item> items;
  int scheduled = 0;
  int cancelAlls = 0;
};

}  // namespace testsupport
