// examart: turns the exam pictures (SVG) into PNGs, and writes the exam
// host's test pictures: an 8x8 picture (what an image server sends for one it
// could not make) and a file that is not a picture.
//
//   examart SVG_DIR OUT_DIR TEST_DIR [NAME...]   (no names: every SVG)
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

namespace {

namespace fs = std::filesystem;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

bool writePng(SDL_Surface* s, const fs::path& out) {
  const fs::path tmp = out.string() + ".tmp";
  if (IMG_SavePNG(s, tmp.string().c_str()) != 0) {
    std::fprintf(stderr, "examart: cannot write %s: %s\n", tmp.c_str(), IMG_GetError());
    return false;
  }
  fs::rename(tmp, out);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: examart SVG_DIR OUT_DIR TEST_DIR [NAME...]\n");
    return 2;
  }
  const fs::path svg_dir = argv[1], out_dir = argv[2], test_dir = argv[3];
  std::vector<std::string> names(argv + 4, argv + argc);
  if (names.empty()) {
    for (const auto& e : fs::directory_iterator(svg_dir)) {
      if (e.path().extension() == ".svg") {
        names.push_back(e.path().stem().string());
      }
    }
  }
  std::sort(names.begin(), names.end());
  fs::create_directories(out_dir);
  int written = 0;
  for (const std::string& name : names) {
    const fs::path file = svg_dir / (name + ".svg");
    Surface s(IMG_Load(file.string().c_str()));
    if (!s) {
      std::fprintf(stderr, "examart: cannot read %s: %s\n", file.c_str(), IMG_GetError());
      return 1;
    }
    if (!writePng(s.get(), out_dir / (name + ".png"))) {
      return 1;
    }
    ++written;
  }
  if (!test_dir.empty() && test_dir != "-") {
    fs::create_directories(test_dir);
    Surface tiny(SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32));
    SDL_FillRect(tiny.get(), nullptr, SDL_MapRGBA(tiny->format, 128, 128, 128, 255));
    if (!writePng(tiny.get(), test_dir / "tiny.png")) {
      return 1;
    }
    std::ofstream(test_dir / "broken.png", std::ios::binary) << "<html>not a picture</html>\n";
  }
  std::printf("examart: %d pictures into %s\n", written, out_dir.c_str());
  return 0;
}
