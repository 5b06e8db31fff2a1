/*
 * Decodes a whole picture from memory with SDL_image to learn its width and height.
 */
#include "engine/render/picture_file.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

std::optional<PictureSize> decodePictureSize(std::string_view bytes) {
  // SDL_RWFromConstMem takes the length as an int, so longer input is turned away before the cast.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    return std::nullopt;
  }
  // freesrc = 1: the reader closes the memory stream.
  SDL_Surface* surface = IMG_Load_RW(rw, 1);
  if (!surface) {
    return std::nullopt;
  }
  PictureSize size{surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (size.width_px <= 0 || size.height_px <= 0) {
    return std::nullopt;
  }
  return size;
}

}  // namespace engine
