// artsheet: draws every SVG of an art folder, as the game's own rasteriser
// sees it, into one labelled contact sheet.
//
//   artsheet ART_DIR FONT.ttf OUT.png
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace {

namespace fs = std::filesystem;

constexpr int kColumns = 8;
constexpr int kCell = 220;  // sprite box, pixels
constexpr int kLabel = 30;  // label strip under each box
constexpr int kPad = 12;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
struct FontDeleter {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

// Rasterises an SVG to fit a box, keeping its aspect ratio.
Surface loadFitted(const fs::path& file, int box) {
  // Loaded once only for its natural size; the second load below draws the vector at the final
  // size, so no pixels are stretched.
  Surface natural(IMG_Load(file.string().c_str()));
  if (!natural) {
    return nullptr;
  }
  // The tighter side decides: a 440x110 drawing in a 220 box gets min(0.5, 2) = 0.5 and becomes
  // 220x55.
  const double scale =
      std::min(static_cast<double>(box) / natural->w, static_cast<double>(box) / natural->h);
  // A very thin drawing would round down to nothing: 2 * 0.22 = 0.44 gives 0, raised to 1.
  const int w = std::max(1, static_cast<int>(natural->w * scale));
  const int h = std::max(1, static_cast<int>(natural->h * scale));
  SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
  if (!rw) {
    return nullptr;
  }
  Surface sized(IMG_LoadSizedSVG_RW(rw, w, h));
  // IMG_LoadSizedSVG_RW() leaves the stream open, so it is closed here whether or not the load
  // worked.
  SDL_RWclose(rw);
  return sized;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: artsheet ART_DIR FONT.ttf OUT.png\n");
    return 2;
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(argv[1])) {
    if (e.path().extension() == ".svg") {
      files.push_back(e.path());
    }
  }
  // Directory order is unspecified; sorting gives each sprite the same place on every run over the
  // same files.
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "artsheet: no SVG files in %s\n", argv[1]);
    return 1;
  }
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "artsheet: %s\n", TTF_GetError());
    return 1;
  }
  std::unique_ptr<TTF_Font, FontDeleter> font(TTF_OpenFont(argv[2], 16));
  if (!font) {
    std::fprintf(stderr, "artsheet: cannot open font %s: %s\n", argv[2], TTF_GetError());
    return 1;
  }

  // Rounds up: 17 files give (17 + 7) / 8 = 3 rows, with 244x274 cells a sheet of 1952x822.
  const int rows = (static_cast<int>(files.size()) + kColumns - 1) / kColumns;
  const int cellW = kCell + 2 * kPad;
  const int cellH = kCell + kLabel + 2 * kPad;
  Surface sheet(SDL_CreateRGBSurfaceWithFormat(0, kColumns * cellW, rows * cellH, 32,
                                               SDL_PIXELFORMAT_ARGB8888));
  SDL_FillRect(sheet.get(), nullptr, SDL_MapRGB(sheet->format, 0x24, 0x1a, 0x3d));
  int failures = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const int col = static_cast<int>(i) % kColumns;
    const int row = static_cast<int>(i) / kColumns;
    // File 10 lands in column 2, row 1, with its box at x 2 * 244 + 12 = 500 and y 274 + 12 = 286.
    const int x0 = col * cellW + kPad;
    const int y0 = row * cellH + kPad;
    // A light checkerboard shows transparent parts.
    for (int cy = 0; cy < kCell; cy += 20) {
      for (int cx = 0; cx < kCell; cx += 20) {
        SDL_Rect sq{x0 + cx, y0 + cy, 20, 20};
        // Adds the square's column and row: (20 + 0) / 20 = 1 is light, (20 + 20) / 20 = 2 dark.
        const bool dark = ((cx + cy) / 20) % 2 == 0;
        SDL_FillRect(sheet.get(), &sq,
                     dark ? SDL_MapRGB(sheet->format, 0x3a, 0x2e, 0x5c)
                          : SDL_MapRGB(sheet->format, 0x44, 0x38, 0x68));
      }
    }
    Surface sprite = loadFitted(files[i], kCell);
    if (!sprite) {
      std::fprintf(stderr, "artsheet: %s did not load: %s\n", files[i].c_str(), IMG_GetError());
      // One bad file leaves its box empty and unlabelled; the loop goes on to the other files, but
      // the exit code becomes 1.
      ++failures;
      continue;
    }
    SDL_Rect dst{x0 + (kCell - sprite->w) / 2, y0 + (kCell - sprite->h) / 2, sprite->w, sprite->h};
    SDL_SetSurfaceBlendMode(sprite.get(), SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(sprite.get(), nullptr, sheet.get(), &dst);
    Surface label(TTF_RenderUTF8_Blended(font.get(), files[i].stem().string().c_str(),
                                         SDL_Color{0xff, 0xf6, 0xe0, 0xff}));
    // A label that cannot be rendered is left out without counting as a failure.
    if (label) {
      SDL_Rect at{x0 + (kCell - label->w) / 2, y0 + kCell + 4, label->w, label->h};
      SDL_BlitSurface(label.get(), nullptr, sheet.get(), &at);
    }
  }
  if (IMG_SavePNG(sheet.get(), argv[3]) != 0) {
    std::fprintf(stderr, "artsheet: cannot write %s: %s\n", argv[3], IMG_GetError());
    return 1;
  }
  // The font has to be closed before TTF_Quit(); left to its destructor it would be closed after.
  font.reset();
  TTF_Quit();
  std::fprintf(stderr, "artsheet: %zu sprites into %s\n", files.size(), argv[3]);
  return failures == 0 ? 0 : 1;
}
