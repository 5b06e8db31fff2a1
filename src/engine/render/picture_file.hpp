#pragma once

#include <optional>
#include <string_view>

namespace engine {

// A decoded picture's size in pixels.
struct PictureSize {
  int width_px = 0;
  int height_px = 0;
};

// Decodes picture bytes (PNG, JPEG, GIF, ...) without a renderer and returns
// their size, or nullopt when they are not a picture. The decoded pixels are
// freed at once: this is for checking downloads before they are kept.
std::optional<PictureSize> decodePictureSize(std::string_view bytes);

}  // namespace engine
