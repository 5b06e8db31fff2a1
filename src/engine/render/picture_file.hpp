#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A picture's size in pixels.
struct PictureSize {
  int width_px = 0;
  int height_px = 0;
};

// What a downloaded picture may be before anything decodes it: a decoder
// allocates the whole surface the header asks for, so the header is read first.
struct PictureLimits {
  int max_width_px = 4096;
  int max_height_px = 4096;
  std::size_t max_bytes = std::size_t{4} << 20;
};

// A picture's header read without decoding, or why it is refused.
struct PictureHeader {
  enum class Kind { None, Png, Jpeg };
  Kind kind = Kind::None;
  PictureSize size;
  std::string refused;  // empty when the picture may be decoded
  bool ok() const { return refused.empty(); }
};

// Reads the size from a PNG's or a JPEG's header (the only kinds taken from
// outside) and checks it and the byte count against the limits. Never decodes.
PictureHeader readPictureHeader(std::string_view bytes, const PictureLimits& limits = {});

// Checks the header, then decodes the whole picture (so a damaged one is
// found) and frees the pixels at once; nullopt when it is refused or is not a
// picture. A decode of up to the limits takes a while: keep it off the game thread.
std::optional<PictureSize> decodePictureSize(std::string_view bytes,
                                             const PictureLimits& limits = {});

}  // namespace engine
