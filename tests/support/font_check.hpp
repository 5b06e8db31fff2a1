#pragma once

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace testsupport {

// The game's font is fetched by scripts/setup, not kept in the repository; a
// clone whose set-up was skipped has none, and text cannot be measured.
inline bool fontInstalled() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  const std::filesystem::path assets = dir != nullptr && *dir != '\0' ? dir : "assets";
  std::error_code ec;
  return std::filesystem::is_regular_file(assets / "fonts" / "Vazirmatn-Regular.ttf", ec) &&
         std::filesystem::is_regular_file(assets / "fonts" / "Vazirmatn-Bold.ttf", ec);
}

}  // namespace testsupport

// First line of a test that measures or draws text: without the font it is
// skipped with the way to get it, never run into a null font.
#define QUILLO_REQUIRE_FONT()                                                    \
  do {                                                                           \
    if (!testsupport::fontInstalled()) {                                         \
      GTEST_SKIP() << "the game's font is missing: run scripts/setup to get it"; \
    }                                                                            \
  } while (false)
