#include "puzzle/text_preview.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

std::filesystem::path assetDir() {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  return dir ? dir : "assets";
}

std::size_t letterCount(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) {
    n += (c & 0xC0) != 0x80 ? 1 : 0;
  }
  return n;
}

// Every letter a drag can join plays its own shipped clip: the clips reach as
// far as the longest wheel of the shipped levels, and each has its file.
TEST(TextPreviewClips, AShippedClipForEveryLetterAWheelCanHold) {
  const quillo::TextPreview preview;
  for (const std::string& clip : preview.connectClips) {
    EXPECT_TRUE(std::filesystem::exists(assetDir() / "sounds" / (clip + ".ogg"))) << clip;
  }
  std::size_t longest = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(assetDir() / "levels")) {
    if (entry.path().extension() != ".json") {
      continue;
    }
    std::ifstream in(entry.path());
    const nlohmann::json level = nlohmann::json::parse(in, nullptr, false);
    if (level.is_object() && level.contains("word") && level["word"].is_string()) {
      longest = std::max(longest, letterCount(level["word"].get<std::string>()));
    }
  }
  ASSERT_GT(longest, 0u) << "the levels were found";
  EXPECT_GE(preview.connectClips.size(), longest);
}

}  // namespace
