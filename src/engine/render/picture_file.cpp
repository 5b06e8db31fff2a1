#include "engine/render/picture_file.hpp"

#include <cstdint>

#include <SDL.h>
#include <SDL_image.h>

namespace engine {
namespace {

std::uint32_t bigEndian32(std::string_view b, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(b[at])} << 24) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
         (std::uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) |
         std::uint32_t{static_cast<unsigned char>(b[at + 3])};
}

std::uint32_t bigEndian16(std::string_view b, std::size_t at) {
  return (std::uint32_t{static_cast<unsigned char>(b[at])} << 8) |
         std::uint32_t{static_cast<unsigned char>(b[at + 1])};
}

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

// The first chunk of a PNG is IHDR: width and height, 4 bytes each.
bool readPngSize(std::string_view b, PictureSize& out, std::string& why) {
  if (b.size() < 24 || b.substr(12, 4) != "IHDR" || bigEndian32(b, 8) != 13) {
    why = "a PNG without its IHDR header";
    return false;
  }
  const std::uint32_t w = bigEndian32(b, 16);
  const std::uint32_t h = bigEndian32(b, 20);
  if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) {
    why = "a PNG of size " + std::to_string(w) + "x" + std::to_string(h);
    return false;
  }
  out = {static_cast<int>(w), static_cast<int>(h)};
  return true;
}

// Walks a JPEG's segments up to its frame header (SOFn), which holds the size.
bool readJpegSize(std::string_view b, PictureSize& out, std::string& why) {
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (static_cast<unsigned char>(b[at]) != 0xFF) {
      why = "a JPEG with a broken segment";
      return false;
    }
    const auto marker = static_cast<unsigned char>(b[at + 1]);
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;  // markers without a length
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) {
      break;  // end of picture or scan data before any frame header
    }
    const std::uint32_t length = bigEndian16(b, at + 2);
    if (length < 2) {
      why = "a JPEG with a broken segment";
      return false;
    }
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || at + 9 > b.size()) {
        break;
      }
      const std::uint32_t h = bigEndian16(b, at + 5);
      const std::uint32_t w = bigEndian16(b, at + 7);
      if (w == 0 || h == 0) {
        why = "a JPEG of size " + std::to_string(w) + "x" + std::to_string(h);
        return false;
      }
      out = {static_cast<int>(w), static_cast<int>(h)};
      return true;
    }
    at += 2 + length;
  }
  why = "a JPEG without a frame header";
  return false;
}

}  // namespace

PictureHeader readPictureHeader(std::string_view bytes, const PictureLimits& limits) {
  PictureHeader h;
  if (bytes.size() > limits.max_bytes) {
    h.refused = std::to_string(bytes.size()) + " bytes, over the cap of " +
                std::to_string(limits.max_bytes);
    return h;
  }
  bool read = false;
  if (bytes.substr(0, kPngSignature.size()) == kPngSignature) {
    h.kind = PictureHeader::Kind::Png;
    read = readPngSize(bytes, h.size, h.refused);
  } else if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
             static_cast<unsigned char>(bytes[1]) == 0xD8 &&
             static_cast<unsigned char>(bytes[2]) == 0xFF) {
    h.kind = PictureHeader::Kind::Jpeg;
    read = readJpegSize(bytes, h.size, h.refused);
  } else {
    h.refused = "not a PNG or a JPEG";
    return h;
  }
  if (!read) {
    return h;
  }
  if (h.size.width_px > limits.max_width_px || h.size.height_px > limits.max_height_px) {
    h.refused = std::to_string(h.size.width_px) + "x" + std::to_string(h.size.height_px) +
                " pixels, over the limit of " + std::to_string(limits.max_width_px) + "x" +
                std::to_string(limits.max_height_px);
  }
  return h;
}

std::optional<PictureSize> decodePictureSize(std::string_view bytes, const PictureLimits& limits) {
  const PictureHeader header = readPictureHeader(bytes, limits);
  if (!header.ok() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    return std::nullopt;
  }
  // The decoder the header names, never one guessed from the bytes.
  const char* type = header.kind == PictureHeader::Kind::Png ? "PNG" : "JPG";
  // freesrc = 1: the reader closes the memory stream.
  SDL_Surface* surface = IMG_LoadTyped_RW(rw, 1, type);
  if (!surface) {
    return std::nullopt;
  }
  PictureSize size{surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (size.width_px != header.size.width_px || size.height_px != header.size.height_px) {
    return std::nullopt;
  }
  return size;
}

}  // namespace engine
