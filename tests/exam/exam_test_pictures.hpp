#pragma once

#include <cstdio>
#include <string>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

namespace examtest {

// Returns the bytes of a PNG of the given size.
inline std::string pngBytes(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 60, 255));
  std::string out;
  // SDL has no growing memory writer, so the picture goes through a temp file.
  char name[] = "/tmp/quillo-png-XXXXXX";
  int fd = mkstemp(name);
  if (fd >= 0) {
    close(fd);
    IMG_SavePNG(s, name);
    if (FILE* f = std::fopen(name, "rb")) {
      char buf[4096];
      std::size_t n = 0;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out.append(buf, n);
      }
      std::fclose(f);
    }
    std::remove(name);
  }
  SDL_FreeSurface(s);
  return out;
}

}  // namespace examtest
