#pragma once

#include <gtest/gtest.h>

#include "platform/device_clock.hpp"
#include "platform/settings.hpp"

namespace timetest {

// Fresh in-memory stores and a frozen device clock (UTC+03:30) for one test.
class TimeTest : public ::testing::Test {
 protected:
  TimeTest() {
    platform::Settings::install(platform::Settings::openInMemory());
    platform::DeviceClock::freezeAt(kStartUtc);
    platform::DeviceClock::setZoneOffsetSec(3.5 * 3600);
  }
  ~TimeTest() override {
    platform::DeviceClock::unfreeze();
    platform::DeviceClock::useSystemZone();
    platform::Settings::uninstall();
  }
  platform::ObscuredStore& obscured() { return platform::Settings::current().obscured(); }
  static constexpr double kStartUtc = 1700000000.0;
};

}  // namespace timetest
