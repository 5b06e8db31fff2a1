/*
 * Checks that a picture's size is read from its encoded bytes alone, and that other or incomplete
 * data gives no size.
 */
#include "engine/render/picture_file.hpp"

#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

namespace {

// Goes through a temporary file to get the encoded bytes. If the file cannot be opened the result
// is empty, and the caller's check for a size fails.
std::string pngOf(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  const std::string file = ::testing::TempDir() + "/quillo_picture_file_test.png";
  IMG_SavePNG(s, file.c_str());
  SDL_FreeSurface(s);
  std::string out;
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
      out.append(buf, n);
    }
    std::fclose(f);
  }
  std::remove(file.c_str());
  return out;
}

TEST(PictureFile, DecodesSizesWithoutARendererAndRefusesWhatIsNoPicture) {
  const std::string png = pngOf(30, 20);
  auto size = engine::decodePictureSize(png);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->width_px, 30);
  EXPECT_EQ(size->height_px, 20);
  EXPECT_EQ(engine::decodePictureSize(pngOf(8, 8))->width_px, 8);
  EXPECT_FALSE(engine::decodePictureSize("").has_value());
  EXPECT_FALSE(engine::decodePictureSize("<html>404</html>").has_value());
  // The signature and header chunk of a PNG take 33 bytes, so this cut falls inside the header's
  // checksum, after the width and height.
  EXPECT_FALSE(engine::decodePictureSize(png.substr(0, 30)).has_value()) << "cut short";
}

}  // namespace
