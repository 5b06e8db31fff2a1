// A downloaded exam picture: the header check, then (only for what it lets
// through) the whole decode. Bytes past the limits must be refused unread.
#include <cstdlib>

#include "engine/render/picture_file.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzFolder();
  // Small limits keep each decode quick; the check is the same at any size.
  const engine::PictureLimits limits{512, 512, std::size_t{1} << 20};
  const std::string_view bytes = asText(data, size);
  const engine::PictureHeader header = engine::readPictureHeader(bytes, limits);
  const auto size_px = engine::decodePictureSize(bytes, limits);
  if (size_px && (!header.ok() || size_px->width_px > 512 || size_px->height_px > 512)) {
    std::abort();  // decoded what the header check refused
  }
  return 0;
}
