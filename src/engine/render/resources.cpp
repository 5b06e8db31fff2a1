#include "engine/render/resources.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <spdlog/spdlog.h>

#include "engine/memory_use.hpp"

namespace engine {
namespace {

// True when every pixel of a 32-bit surface has full alpha (or it has none).
bool isOpaque(SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  if (f->Amask == 0) {
    return true;
  }
  // Surfaces that cannot be checked directly count as not opaque, which costs only the blending.
  if (f->BytesPerPixel != 4 || SDL_MUSTLOCK(surface)) {
    return false;
  }
  for (int y = 0; y < surface->h; ++y) {
    // Rows are pitch bytes apart, which may be more than width times 4, so the step is made in
    // bytes before the cast.
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                        static_cast<std::ptrdiff_t>(y) * surface->pitch);
    for (int x = 0; x < surface->w; ++x) {
      if ((row[x] & f->Amask) != f->Amask) {
        return false;
      }
    }
  }
  return true;
}

// SVG art is rasterised at the next step of this ladder above the size it is
// drawn at, so that a tweened scale does not make a new texture every frame
// and a picture is never blown up by more than 1.5x.
constexpr std::array<int, 17> kSizeSteps = {16,  24,  32,  48,   64,   96,   128,  192, 256,
                                            384, 512, 768, 1024, 1536, 2048, 3072, 4096};

// A size that is on the ladder stays as it is: 128 gives 128, 129 gives 192. Anything above 4096
// gets 4096.
int sizeStep(int size_px) {
  for (int s : kSizeSteps) {
    if (s >= size_px) {
      return s;
    }
  }
  return kSizeSteps.back();
}

bool endsWithSvg(std::string_view path) {
  if (path.size() < 4) {
    return false;
  }
  std::string ext(path.substr(path.size() - 4));
  // Upper-case endings count too. The lambda takes an unsigned char because tolower() is undefined
  // for negative values.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".svg";
}

// Covers the no-break space, the zero-width characters and direction marks from U+200B to U+200F,
// and the byte order mark; glyph() makes no texture for these.
bool isBlank(char32_t cp) {
  return cp == U' ' || cp == U'\t' || cp == U'\n' || cp == U'\r' || cp == 0x00A0 ||
         (cp >= 0x200B && cp <= 0x200F) || cp == 0xFEFF;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

BudgetHold::BudgetHold(std::weak_ptr<std::size_t> pool, std::size_t bytes)
    : pool_(std::move(pool)), bytes_(bytes) {}

BudgetHold::BudgetHold(BudgetHold&& other) noexcept
    : pool_(std::move(other.pool_)), bytes_(std::exchange(other.bytes_, 0)) {}

BudgetHold& BudgetHold::operator=(BudgetHold&& other) noexcept {
  if (this != &other) {
    release();
    pool_ = std::move(other.pool_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

BudgetHold::~BudgetHold() {
  release();
}

void BudgetHold::release() {
  if (auto pool = pool_.lock(); pool && bytes_ > 0) {
    *pool -= std::min(*pool, bytes_);
  }
  bytes_ = 0;
  pool_.reset();
}

void Resources::TextureDeleter::operator()(SDL_Texture* t) const {
  if (t) {
    SDL_DestroyTexture(t);
  }
}

Resources::Resources(std::string asset_dir) : asset_dir_(std::move(asset_dir)) {}

Resources::~Resources() {
  // Fonts have to be closed before TTF_Quit() shuts the library down.
  clear();
  if (ttf_ready_) {
    TTF_Quit();
  }
}

// The caches are keyed by relative path, so entries of the old directory would answer for the new
// one. Pointers handed out earlier by font(), json() and the sprite methods are invalid after
// this.
void Resources::setAssetDir(std::string asset_dir) {
  clear();
  sources_.clear();
  font_files_.clear();
  json_.clear();
  reported_.clear();
  asset_dir_ = std::move(asset_dir);
}

std::string Resources::fullPath(std::string_view path) const {
  return (std::filesystem::path(asset_dir_) / std::filesystem::path(path)).string();
}

bool Resources::exists(std::string_view path) const {
  std::error_code ec;
  // The error_code form makes a path that cannot be examined count as absent instead of throwing.
  return std::filesystem::is_regular_file(fullPath(path), ec);
}

void Resources::setRenderer(SDL_Renderer* renderer) {
  if (renderer == renderer_) {
    return;
  }
  collectPrefetched(true);
  scratch_.reset();
  scratch_w_ = scratch_h_ = 0;
  scratch_bytes_ = 0;
  sprites_.clear();
  texture_bytes_ = 0;
  for (auto& [key, entry] : fonts_) {
    entry->glyphs.clear();
  }
  glyph_bytes_ = 0;
  renderer_ = renderer;
}

void Resources::clear() {
  collectPrefetched(true);
  scratch_.reset();
  scratch_w_ = scratch_h_ = 0;
  scratch_bytes_ = 0;
  sprites_.clear();
  texture_bytes_ = 0;
  glyph_bytes_ = 0;
  for (auto& [key, entry] : fonts_) {
    entry->glyphs.clear();
    if (entry->ttf) {
      TTF_CloseFont(entry->ttf);
      entry->ttf = nullptr;
    }
  }
  fonts_.clear();
}

void Resources::forget(std::string_view path_view) {
  const std::string path(path_view);
  // A picture of this path still on the worker would otherwise arrive later with the old file's
  // contents.
  collectPrefetched(true);
  sources_.erase(path);
  reported_.erase(path);
  // Sprite keys are the path followed by "#step" or "@WxH".
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    const std::string& key = it->first;
    // The character after the path is checked so that only its own sizes match: forgetting "a.svg"
    // drops "a.svg#128" and "a.svg@300x200" but not "a.svgz#16".
    if (key.size() > path.size() && key.compare(0, path.size(), path) == 0 &&
        (key[path.size()] == '#' || key[path.size()] == '@')) {
      texture_bytes_ -= it->second.bytes;
      it = sprites_.erase(it);
    } else {
      ++it;
    }
  }
}

void Resources::reportOnce(const std::string& path, const std::string& what) {
  // Only the first argument is remembered, so a second, different problem with the same path is
  // not logged.
  if (reported_.insert(path).second) {
    spdlog::warn("resources: {} {}", what, path);
  }
}

// Gives nullopt when the file cannot be opened; an empty file gives an empty vector, which font()
// checks for separately.
std::optional<std::vector<std::uint8_t>> Resources::bytes(std::string_view path) const {
  std::ifstream in(fullPath(path), std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

std::optional<std::string> Resources::text(std::string_view path) const {
  std::ifstream in(fullPath(path), std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

namespace {

// Reads a length attribute of the <svg> tag ("256", "256px", "256.5").
std::optional<float> svgLength(const std::string& tag, const std::string& name) {
  // The leading space keeps "stroke-width=" from matching "width"; svgSize() has already turned
  // line breaks and tabs into spaces.
  const std::string needle = " " + name + "=";
  std::size_t at = tag.find(needle);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  at += needle.size();
  if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) {
    return std::nullopt;
  }
  const char quote = tag[at];
  const std::size_t close = tag.find(quote, at + 1);
  if (close == std::string::npos) {
    return std::nullopt;
  }
  const std::string value = tag.substr(at + 1, close - at - 1);
  char* end = nullptr;
  const float v = std::strtof(value.c_str(), &end);
  // Written as !(v > 0) so that NaN is refused as well as zero and negative lengths.
  if (end == value.c_str() || !(v > 0.f) || !std::isfinite(v)) {
    return std::nullopt;
  }
  // What strtof() left over is the unit: "256px" leaves "px" and passes, "100%" leaves "%" and is
  // refused.
  const std::string unit(end);
  if (!unit.empty() && unit != "px") {
    return std::nullopt;  // percentages and print units: leave it to a raster
  }
  return v;
}

// The picture's own size from its <svg> tag: width and height, or the viewBox.
std::optional<std::pair<float, float>> svgSize(const std::string& head) {
  const std::size_t open = head.find("<svg");
  if (open == std::string::npos) {
    return std::nullopt;
  }
  // If the tag does not end within the bytes given, there is no answer and source() asks the
  // rasteriser.
  const std::size_t close = head.find('>', open);
  if (close == std::string::npos) {
    return std::nullopt;
  }
  std::string tag = head.substr(open, close - open);
  std::replace_if(
      tag.begin(), tag.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
  auto w = svgLength(tag, "width");
  auto h = svgLength(tag, "height");
  // Both sides are needed; with just one of them the viewBox decides.
  if (w && h) {
    return std::pair{*w, *h};
  }
  const std::string needle = " viewBox=";
  const std::size_t at = tag.find(needle);
  if (at == std::string::npos || at + needle.size() >= tag.size()) {
    return std::nullopt;
  }
  float x = 0.f, y = 0.f, vw = 0.f, vh = 0.f;
  // The extra 1 skips the opening quote. Commas become spaces, so "0,0,24,48" scans as four
  // numbers and gives 24 by 48.
  std::string box = tag.substr(at + needle.size() + 1);
  std::replace(box.begin(), box.end(), ',', ' ');
  if (std::sscanf(box.c_str(), "%f %f %f %f", &x, &y, &vw, &vh) != 4 || !(vw > 0.f) ||
      !(vh > 0.f)) {
    return std::nullopt;
  }
  return std::pair{vw, vh};
}

}  // namespace

// Returns null for a picture that is missing or unreadable. That answer is cached as well, so the
// file is not tried again until forget() or setAssetDir().
const Resources::SourceInfo* Resources::source(const std::string& path) {
  if (auto it = sources_.find(path); it != sources_.end()) {
    return it->second ? &*it->second : nullptr;
  }
  std::optional<SourceInfo> info;
  std::string full = fullPath(path);
  bool svg = endsWithSvg(path);
  if (!exists(path)) {
    reportOnce(path, "missing file");
  } else if (svg) {
    std::ifstream in(full, std::ios::binary);
    std::string head(8192, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // Cuts the buffer to what was really read, as a short file fills only part of it.
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, in.gcount())));
    if (auto size = svgSize(head)) {
      info =
          SourceInfo{true, size->first / size->second, static_cast<int>(std::lround(size->first)),
                     static_cast<int>(std::lround(size->second))};
    } else {
      // No plain size in the tag: the rasteriser knows it (one side 0 keeps the aspect).
      SurfacePtr probe;
      if (SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb")) {
        // The picture is drawn 256 wide whatever its own size, so only the aspect recorded below
        // is truly the picture's. The SVG loader leaves the stream open, hence the close.
        probe.reset(IMG_LoadSizedSVG_RW(rw, 256, 0));
        SDL_RWclose(rw);
      }
      if (probe && probe->w > 0 && probe->h > 0) {
        info = SourceInfo{true, static_cast<float>(probe->w) / static_cast<float>(probe->h),
                          probe->w, probe->h};
      }
    }
  } else {
    // A bitmap is decoded in full here just for its size; the pixels are freed when probe goes out
    // of scope.
    SurfacePtr probe(IMG_Load(full.c_str()));
    if (probe && probe->w > 0 && probe->h > 0) {
      info = SourceInfo{false, static_cast<float>(probe->w) / static_cast<float>(probe->h),
                        probe->w, probe->h};
    }
  }
  // A missing file was reported above; this is for one that exists but gave no size.
  if (!info && exists(path)) {
    reportOnce(path, "cannot read picture");
  }
  auto [it, inserted] = sources_.emplace(path, info);
  return it->second ? &*it->second : nullptr;
}

// Needs no renderer, so layout can ask for the aspect before there is a window.
std::optional<float> Resources::spriteAspect(std::string_view path) {
  const SourceInfo* info = source(std::string(path));
  if (!info) {
    return std::nullopt;
  }
  return info->aspect;
}

int Resources::ladderSize(int size_px) {
  return sizeStep(size_px);
}

// Marks the entry as used in this frame, which protects it from eviction. Null can also mean a
// cached failure, so callers test sprites_.count() first to tell that from a miss.
const Sprite* Resources::lookup(const std::string& key) {
  auto it = sprites_.find(key);
  if (it == sprites_.end()) {
    return nullptr;
  }
  it->second.last_frame = frame_;
  return it->second.texture ? &it->second.sprite : nullptr;
}

const Sprite* Resources::keep(std::string key, SpriteEntry entry) {
  entry.last_frame = frame_;
  if (auto old = sprites_.find(key); old != sprites_.end()) {
    texture_bytes_ -= old->second.bytes;
  }
  texture_bytes_ += entry.bytes;
  auto [it, inserted] = sprites_.insert_or_assign(std::move(key), std::move(entry));
  evictOverBudget();
  peak_texture_bytes_ = std::max(peak_texture_bytes_, textureBytes());
  return it->second.texture ? &it->second.sprite : nullptr;
}

std::size_t Resources::textureBytes() const {
  return texture_bytes_ + glyph_bytes_ + scratch_bytes_ + coming_bytes_ + *held_;
}

BudgetHold Resources::hold(std::size_t bytes) {
  makeRoom(bytes);
  *held_ += bytes;
  peak_texture_bytes_ = std::max(peak_texture_bytes_, textureBytes());
  return BudgetHold(held_, bytes);
}

void Resources::dropReplacedSizes() {
  // The newest draw of each picture file among its sizes.
  std::unordered_map<std::string, std::uint64_t> newest;
  auto fileOf = [this](const std::string& key) -> std::optional<std::string> {
    const std::size_t at = key.find_last_of("#@");
    if (at == std::string::npos || at == 0) {
      return std::nullopt;
    }
    std::string path = key.substr(0, at);
    if (!sources_.count(path)) {
      return std::nullopt;  // a shape or a made picture: one size only
    }
    return path;
  };
  for (const auto& [key, entry] : sprites_) {
    if (auto path = fileOf(key)) {
      auto& n = newest[*path];
      n = std::max(n, entry.last_frame);
    }
  }
  bool freed = false;
  for (auto it = sprites_.begin(); it != sprites_.end();) {
    auto path = fileOf(it->first);
    if (path && it->second.last_frame + kUnusedSizeFrames <= newest[*path]) {
      texture_bytes_ -= it->second.bytes;
      it = sprites_.erase(it);
      freed = true;
    } else {
      ++it;
    }
  }
  if (freed) {
    memory::returnFreePages();
  }
}

void Resources::makeRoom(std::size_t incoming) {
  if (incoming >= budget_bytes_) {
    return;
  }
  const std::size_t saved = budget_bytes_;
  budget_bytes_ -= incoming;
  evictOverBudget();
  budget_bytes_ = saved;
}

void Resources::setTextureBudget(std::size_t bytes) {
  budget_bytes_ = bytes;
  evictOverBudget();
}

void Resources::evictOverBudget() {
  bool freed = false;
  while (textureBytes() > budget_bytes_) {
    // Textures drawn this frame stay: their pictures are still being copied.
    auto oldest = sprites_.end();
    for (auto it = sprites_.begin(); it != sprites_.end(); ++it) {
      if (it->second.bytes > 0 && it->second.last_frame < frame_ &&
          (oldest == sprites_.end() || it->second.last_frame < oldest->second.last_frame)) {
        oldest = it;
      }
    }
    if (oldest == sprites_.end()) {
      break;
    }
    texture_bytes_ -= oldest->second.bytes;
    sprites_.erase(oldest);
    freed = true;
  }
  if (freed) {
    // Freed pictures are megabytes each; hand their pages back to the system
    // rather than keep them in the allocator's free lists.
    memory::returnFreePages();
  }
}

namespace {

// Reads a picture at a size (0, 0: its own); safe on any thread.
SDL_Surface* loadSurface(const std::string& full, bool svg, int width_px, int height_px) {
  // Bitmaps ignore the requested size and come at their own.
  if (!svg) {
    return IMG_Load(full.c_str());
  }
  SDL_Surface* out = nullptr;
  if (SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb")) {
    // A side given as 0 follows from the other by the picture's aspect.
    out = (width_px > 0 || height_px > 0) ? IMG_LoadSizedSVG_RW(rw, width_px, height_px)
                                          : IMG_LoadSVG_RW(rw);
    SDL_RWclose(rw);
  }
  return out;
}

}  // namespace

const Sprite* Resources::rasterise(const std::string& path, const SourceInfo& info, std::string key,
                                   int width_px, int height_px) {
  return store(std::move(key), info.aspect,
               loadSurface(fullPath(path), info.svg, width_px, height_px));
}

const Sprite* Resources::store(std::string key, float aspect, SDL_Surface* loaded) {
  SurfacePtr surface(loaded);
  SpriteEntry entry;
  const bool opaque = surface && isOpaque(surface.get());
  if (opaque) {
    // In the window's own format an opaque picture copies as plain rows.
    if (SurfacePtr rows{SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGB888, 0)}) {
      surface = std::move(rows);
    }
  }
  if (surface) {
    makeRoom(static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4);
    entry.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
  }
  if (entry.texture) {
    // Fully opaque pictures (backgrounds, map parts) are copied without
    // blending, which the software renderer otherwise pays for per pixel; the
    // draw helpers turn blending back on when a fade needs it.
    SDL_SetTextureBlendMode(entry.texture.get(), opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    entry.sprite = Sprite{entry.texture.get(), surface->w, surface->h, aspect};
    entry.bytes = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
  } else {
    reportOnce(key, "cannot make a texture of");
  }
  return keep(std::move(key), std::move(entry));
}

// Gives keys such as "a.svg@300x200"; forget() and standIn() look for the '@' right after the
// path.
std::string Resources::exactKey(const std::string& path, int width_px, int height_px) {
  return path + "@" + std::to_string(width_px) + "x" + std::to_string(height_px);
}

namespace {

// Rasterises an SVG at a size into plain ARGB rows; runs on the worker, so it
// touches nothing but its own surfaces.
ShapePixels loadPixels(const std::string& full, int width_px, int height_px) {
  // Each failure returns pixels of size 0 by 0, which storePixels() records as a failed entry.
  ShapePixels out;
  SurfacePtr loaded(loadSurface(full, true, width_px, height_px));
  if (!loaded || loaded->w <= 0 || loaded->h <= 0 || SDL_MUSTLOCK(loaded.get()) ||
      loaded->format->BytesPerPixel != 4) {
    return out;
  }
  const int w = loaded->w;
  const int h = loaded->h;
  const std::uint32_t format = loaded->format->format;
  const bool opaque = isOpaque(loaded.get());
  out.argb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // Opaque pictures become plain RGB rows; others keep the raster's own order,
  // as a texture made straight from the surface would.
  const std::uint32_t argb = SDL_PIXELFORMAT_ARGB8888;
  const std::uint32_t to = opaque ? argb : format;
  // The source rows are pitch bytes apart, while the output rows are packed at exactly 4 bytes a
  // pixel.
  if (SDL_ConvertPixels(w, h, format, loaded->pixels, loaded->pitch, to, out.argb.data(), w * 4) !=
      0) {
    out.argb.clear();
    return out;
  }
  out.width_px = w;
  out.height_px = h;
  out.opaque = opaque;
  // Zero stands for ARGB8888, the format storePixels() falls back to.
  out.sdl_format = to == argb ? 0 : to;
  return out;
}

}  // namespace

void Resources::setRasterAhead(bool on) {
  if (!on) {
    // Pictures already under way are waited for and kept before the switch goes off.
    collectPrefetched(true);
  }
  raster_ahead_ = on;
}

bool Resources::coming(std::string_view path, int width_px, int height_px) const {
  // The emptiness test saves building a key string when nothing is on the way.
  return !coming_.empty() && coming_.count(exactKey(std::string(path), width_px, height_px)) > 0;
}

bool Resources::rasteriseAhead(const std::string& path, const SourceInfo& info,
                               const std::string& key, int width_px, int height_px) {
  if (!raster_ahead_ || !info.svg || !renderer_) {
    return false;
  }
  if (coming_.count(key)) {
    return true;
  }
  if (!worker_) {
    worker_ = std::make_unique<PictureWorker>();
  }
  // Its pixels count from now: the worker's copy, then the texture's.
  const std::size_t bytes = static_cast<std::size_t>(width_px) * height_px * 4;
  makeRoom(bytes);
  if (!worker_->submit(key, [full = fullPath(path), width_px, height_px] {
        return loadPixels(full, width_px, height_px);
      })) {
    return false;
  }
  coming_.emplace(key, Coming{info.aspect, bytes});
  coming_bytes_ += bytes;
  peak_texture_bytes_ = std::max(peak_texture_bytes_, textureBytes());
  return true;
}

// Finds the widest texture already held for this path, at whatever size, to draw until the right
// one arrives.
const Sprite* Resources::standIn(std::string_view path) {
  const Sprite* best = nullptr;
  std::string best_key;
  for (const auto& [key, entry] : sprites_) {
    if (entry.texture && key.size() > path.size() && key.compare(0, path.size(), path) == 0 &&
        (key[path.size()] == '#' || key[path.size()] == '@') &&
        (!best || entry.sprite.width_px > best->width_px)) {
      best = &entry.sprite;
      best_key = key;
    }
  }
  if (best) {
    // Only the chosen texture is marked as used, so that it is not evicted while it is being
    // drawn.
    lookup(best_key);
  }
  return best;
}

// Has an effect only for SVG art, as rasteriseAhead() turns bitmaps away. Unknown pictures and
// sizes of 0 or less are ignored.
void Resources::prefetchExact(std::string_view path_view, int width_px, int height_px) {
  std::string path(path_view);
  const SourceInfo* info = source(path);
  if (!info || width_px <= 0 || height_px <= 0) {
    return;
  }
  std::string key = exactKey(path, width_px, height_px);
  // Before the first frame, pictures are made on the spot when it draws them:
  // at start-up the hand-over to a fresh thread costs more than it saves.
  if (!sprites_.count(key) && frame_ > 1) {
    rasteriseAhead(path, *info, key, width_px, height_px);
  }
}

const Sprite* Resources::storePixels(std::string key, float aspect, ShapePixels pixels) {
  SpriteEntry entry;
  if (renderer_ && pixels.width_px > 0 && pixels.height_px > 0) {
    makeRoom(pixels.argb.size() * 4);
    // Opaque pictures in the window's own format copy as plain rows.
    std::uint32_t format = SDL_PIXELFORMAT_ARGB8888;
    if (pixels.opaque) {
      format = SDL_PIXELFORMAT_RGB888;
    } else if (pixels.sdl_format != 0) {
      format = pixels.sdl_format;
    }
    entry.texture.reset(SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC,
                                          pixels.width_px, pixels.height_px));
  }
  if (entry.texture && SDL_UpdateTexture(entry.texture.get(), nullptr, pixels.argb.data(),
                                         pixels.width_px * 4) == 0) {
    // Fully opaque pictures (backgrounds, map parts) are copied without
    // blending, which the software renderer otherwise pays for per pixel; the
    // draw helpers turn blending back on when a fade needs it.
    SDL_SetTextureBlendMode(entry.texture.get(),
                            pixels.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    entry.sprite = Sprite{entry.texture.get(), pixels.width_px, pixels.height_px, aspect};
    entry.bytes = pixels.argb.size() * 4;
  } else {
    entry.texture.reset();
    reportOnce(key, "cannot make a texture of");
  }
  return keep(std::move(key), std::move(entry));
}

void Resources::collectPrefetched(bool wait) {
  if (!worker_ || coming_.empty()) {
    return;
  }
  if (wait) {
    worker_->waitIdle(std::chrono::seconds(30));
  }
  // A large picture's texture costs a fresh allocation and a copy of its
  // pixels (a few ms for a full screen): one a frame, the rest wait.
  constexpr std::size_t kBytesPerFrame = std::size_t{4} << 20;
  for (auto& done : worker_->take(wait ? static_cast<std::size_t>(-1) : kBytesPerFrame)) {
    auto it = coming_.find(done.key);
    if (it == coming_.end()) {
      continue;
    }
    const float aspect = it->second.aspect;
    coming_bytes_ -= it->second.bytes;
    coming_.erase(it);
    if (renderer_) {
      storePixels(std::move(done.key), aspect, std::move(done.pixels));
      ++prefetched_;
    }
  }
}

const Sprite* Resources::takeComing(std::string key) {
  auto pixels = worker_->waitFor(key, std::chrono::seconds(10));
  const Coming was = coming_[key];
  const float aspect = was.aspect;
  coming_bytes_ -= was.bytes;
  coming_.erase(key);
  if (!pixels) {
    reportOnce(key, "timed out making");
    return nullptr;
  }
  ++prefetched_;
  return storePixels(std::move(key), aspect, std::move(*pixels));
}

bool Resources::finishPrefetches(std::chrono::milliseconds limit) {
  if (!worker_ || coming_.empty()) {
    return true;
  }
  // Waiting once is enough: when the worker is idle, the results only have to be collected, one
  // share per round.
  const bool idle = worker_->waitIdle(limit);
  while (!coming_.empty() && idle) {
    const std::size_t before = coming_.size();
    collectPrefetched(false);
    // A round that collected nothing ends the loop, which would otherwise run forever.
    if (coming_.size() == before) {
      break;
    }
  }
  return coming_.empty();
}

void Resources::beginFrame() {
  ++frame_;
  collectPrefetched(false);
  if (frame_ % 30 == 0) {
    dropReplacedSizes();
  }
}

const Sprite* Resources::sprite(std::string_view path_view, int size_px) {
  std::string path(path_view);
  const SourceInfo* info = source(path);
  if (!info || !renderer_) {
    return nullptr;
  }
  // Step 0 means the picture's own size; bitmaps get it whatever size was asked for, and so share
  // one texture.
  int step = (info->svg && size_px > 0) ? sizeStep(size_px) : 0;
  std::string key = path + "#" + std::to_string(step);
  if (sprites_.count(key)) {
    return lookup(key);
  }
  int w = 0, h = 0;
  if (step > 0) {
    // The step goes to the longer side and the other follows the aspect: size 100 at aspect 2
    // loads as 128 by 64.
    if (info->aspect >= 1.f) {
      w = step;
    } else {
      h = step;
    }
  }
  return rasterise(path, *info, std::move(key), w, h);
}

const Sprite* Resources::spriteExact(std::string_view path_view, int width_px, int height_px) {
  std::string path(path_view);
  const SourceInfo* info = source(path);
  if (!info || !renderer_) {
    return nullptr;
  }
  // Without a usable size, or for a bitmap already at the right one, the own-size texture from
  // sprite() does.
  if (width_px <= 0 || height_px <= 0 ||
      (!info->svg && width_px == info->width_px && height_px == info->height_px)) {
    return sprite(path_view, 0);
  }
  std::string key = exactKey(path, width_px, height_px);
  if (!info->svg) {
    if (sprites_.count(key)) {
      return lookup(key);
    }
    // A bitmap drawn still at another size is resampled once, so that the
    // software renderer copies rows rather than stretching it every frame.
    SurfacePtr source(IMG_Load(fullPath(path).c_str()));
    // SDL_SoftStretchLinear works on 32-bit surfaces of one shared format, so the bitmap is
    // brought to ARGB8888 first.
    SurfacePtr argb(source ? SDL_ConvertSurfaceFormat(source.get(), SDL_PIXELFORMAT_ARGB8888, 0)
                           : nullptr);
    SurfacePtr sized(
        argb ? SDL_CreateRGBSurfaceWithFormat(0, width_px, height_px, 32, SDL_PIXELFORMAT_ARGB8888)
             : nullptr);
    if (!sized || SDL_SoftStretchLinear(argb.get(), nullptr, sized.get(), nullptr) != 0) {
      // If any step failed, the bitmap is returned at its own size and scaled when drawn.
      return sprite(path_view, 0);
    }
    return store(std::move(key), info->aspect, sized.release());
  }
  if (sprites_.count(key)) {
    return lookup(key);
  }
  if (coming_.count(key)) {
    // Null here means not ready yet rather than failed; coming() tells the two apart.
    return wait_for_ahead_ ? takeComing(std::move(key)) : nullptr;
  }
  // Large pictures are made on the worker so that showing them never stalls
  // a frame; the texture arrives at a later frame's start. Before the first
  // frame there is nothing to stall: made here, without the hand-over.
  if (!wait_for_ahead_ &&
      (screen_covered_ || static_cast<long>(width_px) * height_px >= kAheadPixels) &&
      rasteriseAhead(path, *info, key, width_px, height_px)) {
    return nullptr;
  }
  return rasterise(path, *info, std::move(key), width_px, height_px);
}

const Sprite* Resources::shape(const ShapeSpec& spec) {
  if (spec.width_px <= 0 || spec.height_px <= 0) {
    return nullptr;
  }
  // Capturing spec by reference is fine because picture() calls the function before it returns and
  // does not keep it.
  return picture(spec.key(), [&spec] { return rasterShape(spec); });
}

// The key must cover everything that affects the pixels, because a cached entry is returned
// without calling make.
const Sprite* Resources::picture(const std::string& key, const std::function<ShapePixels()>& make) {
  if (!renderer_) {
    return nullptr;
  }
  if (sprites_.count(key)) {
    return lookup(key);
  }
  ShapePixels pixels = make();
  // Empty pixels get aspect 1 to avoid dividing by zero; storePixels() then records the failure.
  const float aspect = pixels.height_px > 0 ? static_cast<float>(pixels.width_px) /
                                                  static_cast<float>(pixels.height_px)
                                            : 1.f;
  return storePixels(key, aspect, std::move(pixels));
}

// Starts the library on first use. A failure is remembered, so it is tried and logged only once.
bool Resources::ensureTtf() {
  if (ttf_ready_) {
    return true;
  }
  if (ttf_failed_) {
    return false;
  }
  // Font metrics need no window, so text layout also works with video off.
  if (TTF_Init() != 0) {
    spdlog::error("resources: cannot start the font library: {}", TTF_GetError());
    ttf_failed_ = true;
    return false;
  }
  ttf_ready_ = true;
  return true;
}

// Returns the font at a pixel size, or the default font when it cannot be opened. The pointer
// stays good until clear().
Font* Resources::font(std::string_view path_view, int size_px) {
  size_px = std::clamp(size_px, 1, 1024);
  std::string path(path_view);
  std::string key = path + "#" + std::to_string(size_px);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    // An entry without an open font records an earlier failure. The fallback cannot recurse
    // endlessly, as the default font itself returns null here.
    if (it->second->ttf) {
      return it->second.get();
    }
    return path != kDefaultFont ? font(kDefaultFont, size_px) : nullptr;
  }
  if (!ensureTtf()) {
    return nullptr;
  }
  // The file is read once and its bytes serve every size of the font.
  auto file_it = font_files_.find(path);
  if (file_it == font_files_.end()) {
    std::optional<FontFile> file;
    if (auto data = bytes(path); data && !data->empty()) {
      file = FontFile{std::move(*data)};
    } else {
      reportOnce(path, "missing font");
    }
    file_it = font_files_.emplace(path, std::move(file)).first;
  }
  auto entry = std::make_unique<FontEntry>();
  if (file_it->second) {
    const auto& data = file_it->second->data;
    // The stream reads straight from these bytes without a copy, so they must outlive the open
    // font; setAssetDir() therefore closes fonts before it drops the files.
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    entry->ttf = rw ? TTF_OpenFontRW(rw, 1, size_px) : nullptr;
    if (!entry->ttf) {
      reportOnce(path, std::string("cannot open font (") + TTF_GetError() + ")");
    }
  }
  if (!entry->ttf) {
    if (path != kDefaultFont) {
      Font* fallback = font(kDefaultFont, size_px);
      // The empty entry makes later requests go straight to the default font.
      fonts_.emplace(key, std::move(entry));
      return fallback;
    }
    fonts_.emplace(key, std::move(entry));
    return nullptr;
  }
  entry->path = path;
  entry->size_px = size_px;
  entry->height_px = TTF_FontHeight(entry->ttf);
  entry->ascent_px = TTF_FontAscent(entry->ttf);
  entry->line_skip_px = TTF_FontLineSkip(entry->ttf);
  // The entry lives on the heap, so this pointer stays valid when the map takes over ownership and
  // grows.
  Font* out = entry.get();
  fonts_.emplace(key, std::move(entry));
  return out;
}

int Resources::advance(Font& font, char32_t cp) {
  // The Font must have come from font(), where each one is created as a FontEntry.
  auto& entry = static_cast<FontEntry&>(font);
  if (auto it = entry.advances.find(cp); it != entry.advances.end()) {
    return it->second;
  }
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  // Line breaks and characters whose metrics fail take no width, and that 0 is cached too.
  if (cp == U'\n' || cp == U'\r' ||
      TTF_GlyphMetrics32(font.ttf, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) {
    adv = 0;
  }
  entry.advances.emplace(cp, adv);
  return adv;
}

const Glyph* Resources::glyph(Font& font, char32_t cp, std::uint32_t ink_rgb) {
  if (!renderer_ || isBlank(cp)) {
    return nullptr;
  }
  auto& entry = static_cast<FontEntry&>(font);
  constexpr std::uint32_t kWhite = 0xFFFFFFu;
  ink_rgb &= kWhite;
  if (ink_rgb != kWhite &&
      std::find(entry.inks.begin(), entry.inks.end(), ink_rgb) == entry.inks.end()) {
    if (entry.inks.size() < kInksPerFont) {
      entry.inks.push_back(ink_rgb);
    } else {
      ink_rgb = kWhite;
    }
  }
  const std::uint64_t key = (static_cast<std::uint64_t>(ink_rgb) << 32) | cp;
  if (auto it = entry.glyphs.find(key); it != entry.glyphs.end()) {
    return it->second.texture ? &it->second.glyph : nullptr;
  }
  GlyphEntry g;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
  if (TTF_GlyphMetrics32(font.ttf, cp, &minx, &maxx, &miny, &maxy, &adv) == 0 && maxx > minx) {
    const SDL_Color ink{static_cast<Uint8>(ink_rgb >> 16), static_cast<Uint8>(ink_rgb >> 8),
                        static_cast<Uint8>(ink_rgb), 255};
    SurfacePtr surface(TTF_RenderGlyph32_Blended(font.ttf, cp, ink));
    if (surface) {
      g.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
      if (g.texture) {
        SDL_SetTextureBlendMode(g.texture.get(), SDL_BLENDMODE_BLEND);
        glyph_bytes_ +=
            static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
        peak_texture_bytes_ = std::max(peak_texture_bytes_, textureBytes());
        // The rendered picture starts at the glyph's left bearing when that
        // reaches left of the pen, else at the pen.
        g.glyph =
            Glyph{g.texture.get(), surface->w, surface->h, std::min(0, minx), ink_rgb != kWhite};
      }
    }
  }
  auto [it, inserted] = entry.glyphs.emplace(key, std::move(g));
  return it->second.texture ? &it->second.glyph : nullptr;
}

SDL_Texture* Resources::scratchTarget(int width_px, int height_px) {
  if (!renderer_ || width_px <= 0 || height_px <= 0 || !SDL_RenderTargetSupported(renderer_)) {
    return nullptr;
  }
  if (!scratch_ || width_px > scratch_w_ || height_px > scratch_h_) {
    // Grow in steps so that a line that lengthens each frame does not
    // reallocate each frame.
    scratch_w_ = std::max(scratch_w_, sizeStep(width_px));
    scratch_h_ = std::max(scratch_h_, sizeStep(height_px));
    scratch_.reset();
    scratch_bytes_ = 0;
    const std::size_t bytes = static_cast<std::size_t>(scratch_w_) * scratch_h_ * 4;
    makeRoom(bytes);
    scratch_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     scratch_w_, scratch_h_));
    if (!scratch_) {
      scratch_w_ = scratch_h_ = 0;
      return nullptr;
    }
    scratch_bytes_ = bytes;
    peak_texture_bytes_ = std::max(peak_texture_bytes_, textureBytes());
    SDL_SetTextureBlendMode(scratch_.get(), SDL_BLENDMODE_BLEND);
  }
  if (width_px > scratch_w_ || height_px > scratch_h_) {
    return nullptr;
  }
  return scratch_.get();
}

std::size_t Resources::glyphTextureCount() const {
  std::size_t n = 0;
  for (const auto& [key, entry] : fonts_) {
    n += entry->glyphs.size();
  }
  return n;
}

// Null stands for both a missing and a malformed file, and is cached like a good document. The
// pointer stays valid until setAssetDir().
const nlohmann::json* Resources::json(std::string_view path_view) {
  std::string path(path_view);
  if (auto it = json_.find(path); it != json_.end()) {
    return it->second.get();
  }
  std::shared_ptr<const nlohmann::json> doc;
  if (auto body = text(path)) {
    // With exceptions off, a syntax error comes back as a discarded value, tested next.
    auto parsed = nlohmann::json::parse(*body, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
      reportOnce(path, "malformed JSON in");
    } else {
      doc = std::make_shared<const nlohmann::json>(std::move(parsed));
    }
  } else {
    reportOnce(path, "missing file");
  }
  auto [it, inserted] = json_.emplace(std::move(path), std::move(doc));
  return it->second.get();
}

}  // namespace engine
