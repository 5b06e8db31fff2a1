#include "engine/ui/backdrop.hpp"

#include <cmath>
#include <vector>

#include <SDL.h>
#include <spdlog/spdlog.h>

#include "engine/node.hpp"
#include "engine/render_context.hpp"
#include "engine/ui/image.hpp"

namespace engine {
namespace {

// Frames the cover must hold its alpha before its picture is taken, so that a
// fade-in is over and the pictures beneath have arrived.
constexpr int kStillFramesBeforeCapture = 3;

bool sameAlpha(float a, float b) {
  return std::fabs(a - b) < 0.002f;
}

// FNV-1a over the bytes of plain values.
struct LookHash {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h = (h ^ p[i]) * 1099511628211ull;
    }
  }
  // Hashes the object's own bytes, so T must hold its data in itself, without padding; a string
  // goes through add instead.
  template <typename T>
  void value(const T& v) {
    add(&v, sizeof v);
  }
};

}  // namespace

void Backdrop::TextureDeleter::operator()(SDL_Texture* t) const {
  SDL_DestroyTexture(t);
}

Backdrop::Backdrop() = default;
Backdrop::~Backdrop() = default;

bool Backdrop::ready(const RenderContext& ctx) const {
  if (!valid_ || !picture_ || ctx.renderer == nullptr) {
    return false;
  }
  int w = 0, h = 0;
  // The picture is copied one to one, so it only serves an output of the size it was taken at.
  SDL_GetRendererOutputSize(ctx.renderer, &w, &h);
  return w == width_px_ && h == height_px_;
}

void Backdrop::onDisable() {
  picture_.reset();
  hold_ = BudgetHold();
  valid_ = false;
  still_frames_ = 0;
  last_alpha_ = -1.f;
}

std::uint64_t Backdrop::coveredLook(const DrawInfo& info) const {
  LookHash h;
  const Affine& w = info.world;
  for (float f :
       {w.a, w.b, w.c, w.d, w.tx, w.ty, info.rect.x, info.rect.y, info.rect.w, info.rect.h}) {
    h.value(f);
  }
  for (const auto& c : node().components()) {
    // Components after this one draw on top of the picture and are not part of it.
    if (c.get() == this) {
      break;
    }
    const bool on = c->isActiveAndEnabled();
    h.value(on);
    if (const auto* image = dynamic_cast<const Image*>(c.get()); image && on) {
      h.add(image->sprite.data(), image->sprite.size());
      h.value(image->color);
      h.value(image->fillAmount);
      h.value(image->fillMethod);
    }
  }
  return h.h;
}

void Backdrop::render(RenderContext& ctx, const DrawInfo& info) const {
  if (ctx.renderer == nullptr) {
    return;
  }
  const std::uint64_t look = coveredLook(info);
  if (covering_) {
    SDL_SetTextureBlendMode(picture_.get(), SDL_BLENDMODE_NONE);
    SDL_RenderCopy(ctx.renderer, picture_.get(), nullptr, nullptr);
    // Compared with the captured alpha, not the last frame's, so small steps add up: from 1.0,
    // 0.999 still passes but 0.997 does not.
    if (!sameAlpha(info.alpha, captured_alpha_) || look != captured_look_) {
      // The dialog began to fade or move, or its panel changed: from the next
      // frame on, all is drawn again.
      valid_ = false;
      still_frames_ = 0;
    }
    last_alpha_ = info.alpha;
    last_look_ = look;
    return;
  }
  // The first frame with a new look counts 0, so three more equal ones bring the capture.
  still_frames_ = sameAlpha(info.alpha, last_alpha_) && look == last_look_ ? still_frames_ + 1 : 0;
  last_alpha_ = info.alpha;
  last_look_ = look;
  if (!valid_ && still_frames_ >= kStillFramesBeforeCapture && ctx.clips.empty()) {
    capture(ctx, info.alpha);
  }
}

void Backdrop::capture(RenderContext& ctx, float alpha) const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(ctx.renderer, &w, &h);
  if (w <= 0 || h <= 0) {
    return;
  }
  if (!picture_ || w != width_px_ || h != height_px_) {
    picture_.reset();
    hold_ = BudgetHold();
    if (ctx.resources) {
      hold_ = ctx.resources->hold(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    }
    picture_.reset(SDL_CreateTexture(ctx.renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, w, h));
    width_px_ = w;
    height_px_ = h;
  }
  if (!picture_) {
    spdlog::warn("engine: no backdrop texture ({}); the scene beneath is drawn every frame",
                 SDL_GetError());
    return;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_.get(), nullptr, &pixels, &pitch) != 0) {
    return;
  }
  const bool read =
      SDL_RenderReadPixels(ctx.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
  SDL_UnlockTexture(picture_.get());
  if (!read) {
    spdlog::warn("engine: backdrop not read ({}); the scene beneath is drawn every frame",
                 SDL_GetError());
    return;
  }
  captured_alpha_ = alpha;
  captured_look_ = last_look_;
  valid_ = true;
}

}  // namespace engine
