#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/picture_worker.hpp"
#include "engine/render/shape_raster.hpp"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

// A picture ready to draw. For SVG art the texture is rasterised at a size
// close to the one it is drawn at; aspect is the picture's own width/height.
struct Sprite {
  SDL_Texture* texture = nullptr;
  int width_px = 0;
  int height_px = 0;
  float aspect = 1.f;
};

// One code point's picture in one font and size. It is rendered in the ink
// asked for when `inked`, else white for a colour mod to tint (the software
// renderer blends a tinted copy several times slower, so the few inks a game
// uses get their own pictures). offset_x_px is where the picture's left edge
// sits relative to the pen (glyphs may reach left of it).
struct Glyph {
  SDL_Texture* texture = nullptr;
  int width_px = 0;
  int height_px = 0;
  int offset_x_px = 0;
  bool inked = false;
};

// A font file opened at one pixel size, with the metrics text layout needs.
struct Font {
  TTF_Font* ttf = nullptr;
  std::string path;
  int size_px = 0;
  int height_px = 0;  // ascent + descent
  int ascent_px = 0;
  int line_skip_px = 0;  // recommended distance between baselines
};

// A share of the picture budget held by a picture that lives outside the
// cache (a dialog's held frame). Holding it frees cached pictures to make
// room; it is given back when this goes, also after the cache went.
class BudgetHold {
 public:
  BudgetHold() = default;
  BudgetHold(std::weak_ptr<std::size_t> pool, std::size_t bytes);
  BudgetHold(BudgetHold&& other) noexcept;
  BudgetHold& operator=(BudgetHold&& other) noexcept;
  BudgetHold(const BudgetHold&) = delete;
  BudgetHold& operator=(const BudgetHold&) = delete;
  ~BudgetHold();
  std::size_t bytes() const { return bytes_; }

 private:
  void release();
  std::weak_ptr<std::size_t> pool_;
  std::size_t bytes_ = 0;
};

// Loads game files by path relative to the asset folder and keeps them (an
// absolute path names a file outside it, such as a downloaded picture):
// sprites (PNG, SVG rasterised at the size needed), fonts by size, glyph
// textures, JSON documents and plain text. A file that is missing or broken
// is reported with one log line and gives null from then on; nothing throws.
// Textures need a renderer; without one (rendering off) sprites and glyphs are
// null while fonts, metrics and JSON still work, so layout runs headless.
class Resources {
 public:
  static constexpr const char* kDefaultFont = "fonts/Vazirmatn-Regular.ttf";
  static constexpr const char* kBoldFont = "fonts/Vazirmatn-Bold.ttf";

  explicit Resources(std::string asset_dir);
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;
  ~Resources();

  void setAssetDir(std::string asset_dir);
  const std::string& assetDir() const { return asset_dir_; }
  // Returns the file's path on disk.
  std::string fullPath(std::string_view path) const;
  bool exists(std::string_view path) const;

  // Sets the renderer textures are made for; drops every texture made before.
  void setRenderer(SDL_Renderer* renderer);
  SDL_Renderer* renderer() const { return renderer_; }

  // Returns the sprite at a path, rasterised so that its larger side is about
  // size_px (0: the file's own size). Null when missing or without a renderer.
  const Sprite* sprite(std::string_view path, int size_px = 0);
  // Returns the sprite rasterised at exactly this pixel size, for pictures
  // drawn still and unscaled (a PNG of another size is resampled once).
  const Sprite* spriteExact(std::string_view path, int width_px, int height_px);
  // Returns the picture's own width/height, also without a renderer; for SVG
  // read from the file's own size, without rasterising it.
  std::optional<float> spriteAspect(std::string_view path);
  // Returns a rasterised shape (null without a renderer or for an empty size).
  const Sprite* shape(const ShapeSpec& spec);
  // Returns the picture kept under a key, made by make() the first time (or
  // again after the budget freed it); null without a renderer.
  const Sprite* picture(const std::string& key, const std::function<ShapePixels()>& make);

  // The next step of the size ladder at or above size_px, for pictures whose
  // size changes while they animate.
  static int ladderSize(int size_px);

  // Starts a frame: textures not drawn since an earlier frame may be freed
  // when the budget is exceeded, least recently drawn first.
  // Pictures rasterised ahead on the worker are turned into textures here.
  void beginFrame();
  // Large SVG pictures (kAheadPixels and up) asked for at an exact size are
  // rasterised on a worker: spriteExact gives null until the texture is made
  // at a later frame's start, and coming() tells such a wait from a missing
  // file. Off: rasterised on the spot, as small pictures are.
  static constexpr int kAheadPixels = 512 * 512;
  void setRasterAhead(bool on);
  bool rasterAhead() const { return raster_ahead_; }
  // While nothing is on screen yet (the first frame after start-up), large
  // pictures are made on the spot, or waited for when already on the worker:
  // a stall there is start-up time, and the first frame shows them whole.
  void setWaitForAhead(bool on) { wait_for_ahead_ = on; }
  // While the screen is covered (a fade between scenes), pictures of every
  // size go to the worker: nothing shows until they are made anyway, and the
  // new scene's first frame stays as short as the rest.
  void setScreenCovered(bool on) { screen_covered_ = on; }
  // True while the picture at this exact size is being made on the worker.
  bool coming(std::string_view path, int width_px, int height_px) const;
  // Returns the largest texture of this picture made at another size, drawn
  // scaled while the exact one is coming; null when there is none.
  const Sprite* standIn(std::string_view path);
  // Starts rasterising an SVG at exactly this pixel size on the worker, so
  // that spriteExact finds it ready (large pictures about to scroll into view).
  void prefetchExact(std::string_view path, int width_px, int height_px);
  std::size_t pendingPrefetches() const { return coming_.size(); }
  // Waits up to limit until every picture on the worker is a texture.
  bool finishPrefetches(std::chrono::milliseconds limit);
  // Pictures made ahead on the worker so far.
  std::size_t prefetchedCount() const { return prefetched_; }
  // Draws that found their picture still on the worker (drawn without it).
  std::size_t comingDraws() const { return coming_draws_; }
  void countComingDraw() { ++coming_draws_; }
  // Bytes of picture pixels held at most: cached sprites and shapes, glyphs,
  // the scratch target, pictures on the worker and the holds handed out.
  // Cached pictures not drawn this frame are freed to stay inside it.
  static constexpr std::size_t kDefaultTextureBudget = std::size_t{48} << 20;
  void setTextureBudget(std::size_t bytes);
  std::size_t textureBudget() const { return budget_bytes_; }
  // All that the budget counts now, and the most it counted.
  std::size_t textureBytes() const;
  std::size_t peakTextureBytes() const { return peak_texture_bytes_; }
  // Counts a picture kept elsewhere against the budget while the hold lives.
  BudgetHold hold(std::size_t bytes);
  // A picture drawn at one size after its animation (or on the next screen)
  // leaves the sizes it passed through; those not drawn for this many frames
  // while another size of it was are freed.
  static constexpr std::uint64_t kUnusedSizeFrames = 180;

  // Returns the font at a pixel size; a missing font falls back to the default
  // font, and null when that is missing too.
  Font* font(std::string_view path, int size_px);
  // Returns how far the pen moves after a code point.
  int advance(Font& font, char32_t cp);
  // Returns the code point's glyph texture in the ink's colour (its alpha
  // aside), or null (no renderer, no glyph, blank). Past kInksPerFont inks in
  // one font the glyph is white, to be tinted (a colour that changes every
  // frame must not make pictures without end).
  static constexpr std::size_t kInksPerFont = 16;
  const Glyph* glyph(Font& font, char32_t cp, std::uint32_t ink_rgb = 0xFFFFFFu);

  // Returns a parsed JSON file, or null when missing or malformed.
  const nlohmann::json* json(std::string_view path);
  // Reads a text file (not cached).
  std::optional<std::string> text(std::string_view path) const;
  // Reads a file's bytes (not cached).
  std::optional<std::vector<std::uint8_t>> bytes(std::string_view path) const;

  // Forgets what is kept of one file (its size, textures, a missing-file
  // note), so that a file written or deleted since is read afresh.
  void forget(std::string_view path);

  // Frees every texture and font (before the renderer goes).
  void clear();

  // Returns a transparent render target at least this big (shared scratch space
  // for drawing in two passes), or null when the renderer has none.
  SDL_Texture* scratchTarget(int width_px, int height_px);

  // Counts for tests and diagnostics.
  std::size_t spriteTextureCount() const { return sprites_.size(); }
  std::size_t glyphTextureCount() const;

 private:
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const;
  };
  using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
  struct SpriteEntry {
    TexturePtr texture;
    Sprite sprite;
    std::size_t bytes = 0;
    std::uint64_t last_frame = 0;
  };
  struct FontFile {
    std::vector<std::uint8_t> data;  // opened fonts read from this buffer
  };
  struct GlyphEntry {
    TexturePtr texture;
    Glyph glyph;
  };
  // Every Font handed out is the base of one of these.
  struct FontEntry : Font {
    std::unordered_map<char32_t, int> advances;
    // Keyed by the ink (high half) and the code point.
    std::unordered_map<std::uint64_t, GlyphEntry> glyphs;
    std::vector<std::uint32_t> inks;  // the inks with pictures of their own
  };
  struct SourceInfo {
    bool svg = false;
    float aspect = 1.f;
    int width_px = 0;
    int height_px = 0;
  };

  bool ensureTtf();
  // Logs a missing or broken file once.
  void reportOnce(const std::string& path, const std::string& what);
  const SourceInfo* source(const std::string& path);
  // Returns the cached entry's sprite (marking it drawn this frame), or null.
  const Sprite* lookup(const std::string& key);
  // Frees cached pictures not drawn this frame until `incoming` more bytes fit.
  void makeRoom(std::size_t incoming);
  // Frees the sizes of a picture that another size of it has replaced.
  void dropReplacedSizes();
  // Keeps a new entry, freeing old ones over the budget; returns its sprite.
  const Sprite* keep(std::string key, SpriteEntry entry);
  const Sprite* rasterise(const std::string& path, const SourceInfo& info, std::string key,
                          int width_px, int height_px);
  // Makes a texture of a loaded picture (owning it) and keeps it.
  const Sprite* store(std::string key, float aspect, SDL_Surface* surface);
  static std::string exactKey(const std::string& path, int width_px, int height_px);
  // Turns finished worker rasters into textures; wait: all of them.
  void collectPrefetched(bool wait);
  // Queues an exact raster on the worker; false when it cannot go there.
  bool rasteriseAhead(const std::string& path, const SourceInfo& info, const std::string& key,
                      int width_px, int height_px);
  // Waits for a picture on the worker and keeps its texture.
  const Sprite* takeComing(std::string key);
  // Makes a texture of pixels made on the worker and keeps it.
  const Sprite* storePixels(std::string key, float aspect, ShapePixels pixels);
  void evictOverBudget();

  std::string asset_dir_;
  SDL_Renderer* renderer_ = nullptr;
  bool ttf_ready_ = false;
  bool ttf_failed_ = false;
  std::unordered_set<std::string> reported_;
  std::unordered_map<std::string, std::optional<SourceInfo>> sources_;
  std::unordered_map<std::string, SpriteEntry> sprites_;
  std::unordered_map<std::string, std::optional<FontFile>> font_files_;
  std::unordered_map<std::string, std::unique_ptr<FontEntry>> fonts_;
  std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> json_;
  // Pictures on the worker, by key, with their aspect and pixel bytes.
  struct Coming {
    float aspect = 1.f;
    std::size_t bytes = 0;
  };
  std::unordered_map<std::string, Coming> coming_;
  std::size_t coming_bytes_ = 0;
  std::size_t glyph_bytes_ = 0;
  std::size_t scratch_bytes_ = 0;
  std::shared_ptr<std::size_t> held_ = std::make_shared<std::size_t>(0);
  std::unique_ptr<PictureWorker> worker_;
  bool raster_ahead_ = true;
  bool wait_for_ahead_ = false;
  bool screen_covered_ = false;
  std::size_t prefetched_ = 0;
  std::size_t coming_draws_ = 0;
  std::uint64_t frame_ = 1;
  std::size_t budget_bytes_ = kDefaultTextureBudget;
  std::size_t texture_bytes_ = 0;
  std::size_t peak_texture_bytes_ = 0;
  TexturePtr scratch_;
  int scratch_w_ = 0;
  int scratch_h_ = 0;
};

}  // namespace engine
