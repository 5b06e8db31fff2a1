#include "engine/render/picture_file.hpp"

#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "support/huge_png.hpp"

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

// The start of a baseline JPEG up to its frame header: SOI, an APP0 segment,
// then SOF0 with the given size.
std::string jpegHeader(int w, int h) {
  std::string j("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20);
  j += std::string("\xFF\xFF\xC0\x00\x11\x08", 6);  // a fill byte before the marker
  j.push_back(static_cast<char>(h >> 8));
  j.push_back(static_cast<char>(h & 0xFF));
  j.push_back(static_cast<char>(w >> 8));
  j.push_back(static_cast<char>(w & 0xFF));
  j += std::string(10, '\x01');
  return j;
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
  EXPECT_FALSE(engine::decodePictureSize(png.substr(0, 30)).has_value()) << "cut short";
  // The cheap huge-picture maker makes real pictures.
  size = engine::decodePictureSize(testsupport::hugePng(640, 300));
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(size->width_px, 640);
}

TEST(PictureFile, TheHeaderAloneRefusesPicturesOverTheLimits) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    int w, h;
  } cases[] = {
      {"30000x30000 PNG", testsupport::hugePng(30000, 30000), false, 30000, 30000},
      {"20000x20000 PNG", testsupport::hugePng(20000, 20000), false, 20000, 20000},
      {"one pixel too wide", testsupport::hugePng(4097, 10), false, 4097, 10},
      {"one pixel too tall", testsupport::hugePng(10, 4097), false, 10, 4097},
      {"at the limit", testsupport::hugePng(4096, 4096), true, 4096, 4096},
      {"JPEG", jpegHeader(800, 600), true, 800, 600},
      {"huge JPEG", jpegHeader(65535, 65535), false, 65535, 65535},
      {"JPEG of height 0", jpegHeader(100, 0), false, 0, 0},
      {"JPEG without a frame", std::string("\xFF\xD8\xFF\xD9", 4), false, 0, 0},
      {"PNG signature only", std::string("\x89PNG\r\n\x1a\n", 8), false, 0, 0},
      {"GIF", "GIF89a\x10\x00\x10\x00", false, 0, 0},
      {"over the byte cap", pngOf(4, 4) + std::string(std::size_t{4} << 20, '\0'), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::PictureHeader h = engine::readPictureHeader(c.bytes);
    EXPECT_EQ(h.ok(), c.ok) << h.refused;
    EXPECT_EQ(h.size.width_px, c.w);
    EXPECT_EQ(h.size.height_px, c.h);
    if (!c.ok) {
      EXPECT_FALSE(h.refused.empty());
      EXPECT_FALSE(engine::decodePictureSize(c.bytes).has_value()) << "never decoded";
    }
  }
  EXPECT_NE(
      engine::readPictureHeader(testsupport::hugePng(30000, 30000)).refused.find("30000x30000"),
      std::string::npos)
      << "the log says what was refused";
}

}  // namespace
