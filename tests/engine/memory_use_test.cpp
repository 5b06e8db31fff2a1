#include "engine/memory_use.hpp"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

// On Linux the figures come from the process's own status: what it holds,
// the most it held, and a peak that starts again from now.
TEST(MemoryUse, ResidentAndPeakAreReadAndThePeakStartsAgain) {
#if defined(__linux__)
  const auto resident = engine::memory::residentBytes();
  ASSERT_TRUE(resident.has_value());
  EXPECT_GT(*resident, std::size_t{1} << 20);
  {
    // 64 MB touched and given back raise the peak above what is held after.
    constexpr std::size_t kBig = std::size_t{64} << 20;
    auto block = std::make_unique<char[]>(kBig);
    std::memset(block.get(), 1, kBig);
    EXPECT_GE(engine::memory::peakBytes().value_or(0), *resident + kBig / 2);
  }
  engine::memory::returnFreePages();
  ASSERT_TRUE(engine::memory::resetPeak());
  // Measured after the reset: a sanitizer keeps freed blocks for a while, so
  // what is held now can be above what was held at the start.
  const auto held = engine::memory::residentBytes();
  const auto peak = engine::memory::peakBytes();
  ASSERT_TRUE(peak.has_value() && held.has_value());
  EXPECT_LT(*peak, *held + (std::size_t{32} << 20)) << "the old peak is forgotten";
#else
  GTEST_SKIP() << "figures are read on Linux only";
#endif
}
