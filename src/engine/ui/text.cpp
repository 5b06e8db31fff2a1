#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <SDL.h>

#include "engine/app.hpp"
#include "engine/display_options.hpp"
#include "engine/node.hpp"
#include "engine/render/draw.hpp"
#include "engine/render/resources.hpp"
#include "engine/render_context.hpp"
#include "engine/ui/canvas_group.hpp"
#include "engine/ui/utf8.hpp"

namespace engine {
namespace {

// Layout tolerates rounding in widths that were measured at the same size.
constexpr float kFitSlack = 0.01f;

// Arabic-script and general combining marks, drawn over the letter before them.
bool isCombiningMark(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x0610 && cp <= 0x061A) ||
         (cp >= 0x064B && cp <= 0x065F) || cp == 0x0670 || (cp >= 0x06D6 && cp <= 0x06DC) ||
         (cp >= 0x06DF && cp <= 0x06E4) || cp == 0x06E7 || cp == 0x06E8 ||
         (cp >= 0x06EA && cp <= 0x06ED) || (cp >= 0x08D3 && cp <= 0x08FF) ||
         (cp >= 0xFE70 && cp <= 0xFE7F && cp != 0xFE75);
}

// Font sizes a scaled text draws from: about eight per doubling.
int steppedFontSize(int size) {
  if (size <= 16) {
    return std::max(1, size);
  }
  int step = 1;
  while ((step << 4) <= size) {
    step <<= 1;
  }
  return (size + step - 1) / step * step;
}

Resources* appResources() {
  App* app = App::instance();
  return app ? &app->resources() : nullptr;
}

}  // namespace

Text::Text(std::string display_text, int font_size, Color c)
    : color(c), font_size_(std::max(1, font_size)) {
  setText(std::move(display_text));
}

void Text::setText(std::string display_text, std::string logical_text) {
  if (display_text != text_) {
    text_ = std::move(display_text);
    code_points_ = utf8::decode(text_);
    markDirty();
  }
  logical_ = std::move(logical_text);
}

void Text::setFont(std::string path) {
  if (path != font_path_) {
    font_path_ = std::move(path);
    markDirty();
  }
}

void Text::setFontSize(int size) {
  size = std::max(1, size);
  if (size != font_size_) {
    font_size_ = size;
    markDirty();
  }
}

void Text::setBestFit(bool on, int min_size) {
  best_fit_ = on;
  min_size_ = std::max(1, min_size);
  markDirty();
}

void Text::setSizeCap(int size) {
  size = std::max(0, size);
  if (size != size_cap_) {
    size_cap_ = size;
    markDirty();
  }
}

int Text::ceilingSize() const {
  const float scale = DisplayOptions::textScale;
  const int grown =
      std::max(font_size_, static_cast<int>(std::lround(static_cast<float>(font_size_) * scale)));
  return size_cap_ > 0 ? std::min(grown, size_cap_) : grown;
}

void Text::setWrap(bool on) {
  if (on != wrap_) {
    wrap_ = on;
    markDirty();
  }
}

void Text::setLineSpacing(float spacing) {
  if (spacing != line_spacing_) {
    line_spacing_ = spacing;
    markDirty();
  }
}

void Text::forceLayout() {
  Rect r = node().layoutRect();
  dirty_ = true;
  ensureLayout(r.w, r.h);
}

const std::vector<int>& Text::lineStartIndexes() const {
  Rect r = node().layoutRect();
  ensureLayout(r.w, r.h);
  return layout_.starts;
}

float Text::preferredWidth() const {
  Rect r = node().layoutRect();
  ensureLayout(r.w, r.h);
  return layout_.max_width;
}

float Text::preferredHeight() const {
  Rect r = node().layoutRect();
  ensureLayout(r.w, r.h);
  return layout_.line_height * static_cast<float>(layout_.lines.size());
}

int Text::usedFontSize() const {
  Rect r = node().layoutRect();
  ensureLayout(r.w, r.h);
  return layout_.font_size;
}

float Text::lineHeight() const {
  Rect r = node().layoutRect();
  ensureLayout(r.w, r.h);
  return layout_.line_height;
}

std::size_t Text::visibleLines(const Rect& r) const {
  std::size_t visible = layout_.lines.size();
  if (!verticalOverflow && layout_.line_height > 0.f) {
    auto fit = static_cast<std::size_t>(std::floor((r.h + kFitSlack) / layout_.line_height));
    visible = std::min(visible, std::max<std::size_t>(1, fit));
  }
  return visible;
}

float Text::blockTop(const Rect& r, std::size_t visible) const {
  float block_h = layout_.line_height * static_cast<float>(visible);
  if (vAlign == VAlign::Middle) {
    return r.y + (r.h - block_h) * 0.5f;
  }
  if (vAlign == VAlign::Bottom) {
    return r.y + r.h - block_h;
  }
  return r.y;
}

float Text::lineX(const Line& line, const Rect& r) const {
  if (hAlign == HAlign::Center) {
    return r.x + (r.w - line.width) * 0.5f;
  }
  if (hAlign == HAlign::Right) {
    return r.x + r.w - line.width;
  }
  return r.x;
}

Rect Text::lineRect(int index) const {
  Rect r = node().layoutRect();
  ensureLayout(r.w, r.h);
  if (index < 0 || index >= static_cast<int>(layout_.lines.size())) {
    return {};
  }
  const Line& line = layout_.lines[static_cast<std::size_t>(index)];
  float top = blockTop(r, visibleLines(r)) + layout_.line_height * static_cast<float>(index);
  return {lineX(line, r), top, line.width, layout_.line_height};
}

void Text::lateUpdate() {
  Rect r = node().layoutRect();
  ensureLayout(r.w, r.h);
}

bool Text::raycastTarget() const {
  return raycastEnabled && CanvasGroup::raycastsAllowedAt(node());
}

void Text::ensureLayout(float rect_width, float rect_height) const {
  const float scale = DisplayOptions::textScale;
  if (!dirty_ && rect_width == laid_width_ && scale == laid_scale_ &&
      (rect_height == laid_height_ || (!best_fit_ && scale == 1.f))) {
    return;
  }
  laid_width_ = rect_width;
  laid_height_ = rect_height;
  laid_scale_ = scale;
  // The player's text size raises the ceiling; a text only grows as far as its
  // rect still holds it, and never below its own size unless it fits best.
  const int ceiling = ceilingSize();
  const int smallest = std::min(ceiling, best_fit_ ? std::min(min_size_, font_size_) : font_size_);
  Resources* res = appResources();
  Font* font = res ? res->font(font_path_, ceiling) : nullptr;
  if (!res || !font) {
    // Without a font nothing can be measured: one empty line keeps callers simple.
    layout_ = Layout{};
    layout_.lines.push_back({0, static_cast<int>(code_points_.size()), 0.f});
    layout_.starts.push_back(0);
    layout_.font_size = font_size_;
    dirty_ = false;
    return;
  }
  float limit = wrap_ ? rect_width : std::numeric_limits<float>::infinity();
  layout_ = layoutAt(*res, *font, limit);
  if (ceiling > smallest) {
    auto fits = [&](const Layout& l) {
      float h = l.line_height * static_cast<float>(l.lines.size());
      return l.fits && h <= rect_height + kFitSlack &&
             (wrap_ || l.max_width <= rect_width + kFitSlack);
    };
    if (!fits(layout_)) {
      // Largest size in [smallest, ceiling) that fits; the smallest when none does.
      int lo = smallest, hi = ceiling - 1;
      Layout best;
      bool found = false;
      while (lo <= hi) {
        int mid = (lo + hi) / 2;
        Font* f = res->font(font_path_, mid);
        if (!f) {
          break;
        }
        Layout l = layoutAt(*res, *f, limit);
        if (fits(l)) {
          best = std::move(l);
          found = true;
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      if (found) {
        layout_ = std::move(best);
      } else if (Font* f = res->font(font_path_, smallest)) {
        layout_ = layoutAt(*res, *f, limit);
      }
    }
  }
  dirty_ = false;
}

Text::Layout Text::layoutAt(Resources& res, Font& font, float limit) const {
  Layout out;
  out.font_size = font.size_px;
  out.line_height = static_cast<float>(font.line_skip_px) * line_spacing_;
  const int n = static_cast<int>(code_points_.size());
  out.advances.resize(code_points_.size());
  for (int i = 0; i < n; ++i) {
    out.advances[i] = static_cast<float>(res.advance(font, code_points_[i]));
  }
  auto push = [&](int start, int end) {
    int visible_end = end;
    while (visible_end > start && code_points_[visible_end - 1] == U' ') {
      --visible_end;
    }
    float w = 0.f;
    for (int k = start; k < visible_end; ++k) {
      w += out.advances[k];
    }
    out.lines.push_back({start, end, w});
    out.starts.push_back(start);
    out.max_width = std::max(out.max_width, w);
  };
  int start = 0;
  int last_space = -1;
  float width = 0.f;
  int i = 0;
  while (i < n) {
    char32_t cp = code_points_[i];
    if (cp == U'\n') {
      push(start, i);
      start = i + 1;
      width = 0.f;
      last_space = -1;
      ++i;
      continue;
    }
    if (i > start && width + out.advances[i] > limit + kFitSlack) {
      if (cp == U' ') {
        // The space that overflows stays at the end of the line it ends.
        push(start, i + 1);
        start = i + 1;
        width = 0.f;
        last_space = -1;
        ++i;
        continue;
      }
      if (last_space >= start) {
        push(start, last_space + 1);
        start = last_space + 1;
        width = 0.f;
        for (int k = start; k < i; ++k) {
          width += out.advances[k];
        }
        last_space = -1;
        continue;
      }
      // A word wider than the rect is broken where it overflows.
      push(start, i);
      out.fits = false;
      start = i;
      width = 0.f;
      continue;
    }
    if (cp == U' ') {
      last_space = i;
    }
    width += out.advances[i];
    ++i;
  }
  push(start, n);
  return out;
}

void Text::render(RenderContext& ctx, const DrawInfo& info) const {
  ensureLayout(info.rect.w, info.rect.h);
  if (!ctx.renderer || !ctx.resources || code_points_.empty()) {
    return;
  }
  Color c = draw::withAlpha(color, CanvasGroup::drawAlpha(ctx, *this));
  const std::uint32_t ink_rgb =
      (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
  if (c.a == 0) {
    return;
  }
  const Layout& l = layout_;
  if (l.advances.size() != code_points_.size()) {
    return;  // laid out without a font
  }
  const Rect& r = info.rect;
  float px_per_unit = info.world.scaleY() * ctx.scale;
  float want_px = static_cast<float>(l.font_size) * px_per_unit;
  if (want_px < 1.f) {
    return;  // scaled away
  }
  int draw_size = static_cast<int>(std::lround(want_px));
  // A node being scaled (a pop-in, a pressed button) draws from a nearby
  // stepped size, scaled, so an animation does not open a font per frame.
  float gscale = 1.f;
  if (draw_size != static_cast<int>(std::lround(static_cast<float>(l.font_size) * ctx.scale))) {
    draw_size = steppedFontSize(draw_size);
    gscale = want_px / static_cast<float>(draw_size);
  }
  if (draw_size < 1) {
    return;
  }
  Font* font = ctx.resources->font(font_path_, draw_size);
  if (!font) {
    return;
  }
  std::size_t visible = visibleLines(r);
  float top = blockTop(r, visible);
  // Glyph pictures are as tall as the font; centre them in the line box.
  // Canvas units per pixel of the drawing font.
  float unit_per_fpx = gscale / px_per_unit;
  float glyph_top = (l.line_height - static_cast<float>(font->height_px) * unit_per_fpx) * 0.5f;
  // Turned text (a tilted letter tile) turns each glyph with the node.
  double angle = info.world.rotationDegrees();
  bool rotated = std::abs(angle) > 0.01;
  Rect clip_px{};
  bool clipped = !ctx.clips.empty();
  if (clipped) {
    clip_px = ctx.toPixels(ctx.clips.back());
  }
  for (std::size_t li = 0; li < visible; ++li) {
    const Line& line = l.lines[li];
    float x = lineX(line, r);
    float y = top + l.line_height * static_cast<float>(li) + glyph_top;
    Vec2 row = ctx.toPixels(info.world.apply({x, y}));
    if (clipped && !rotated &&
        (row.y > clip_px.y + clip_px.h ||
         row.y + static_cast<float>(font->height_px) * gscale < clip_px.y)) {
      continue;
    }
    // The pen moves in the drawing font's own pixel advances: at a window
    // scale other than 1 the canvas advances, rounded per glyph, would open
    // gaps between joined letters.
    bool same_font = font->size_px == l.font_size && ctx.scale == 1.f && gscale == 1.f;
    if (!same_font && hAlign != HAlign::Left) {
      int end = line.end;
      while (end > line.start && code_points_[end - 1] == U' ') {
        --end;
      }
      float width_px = 0.f;
      for (int i = line.start; i < end; ++i) {
        width_px += static_cast<float>(ctx.resources->advance(*font, code_points_[i]));
      }
      float width = width_px * unit_per_fpx;
      x = hAlign == HAlign::Right ? r.x + r.w - width : r.x + (r.w - width) * 0.5f;
    }
    float pen = x;
    float base_pen = x;
    float base_adv = 0.f;
    for (int i = line.start; i < line.end; ++i) {
      char32_t cp = code_points_[i];
      float adv = same_font ? l.advances[i]
                            : static_cast<float>(ctx.resources->advance(*font, cp)) * unit_per_fpx;
      if (const Glyph* g = ctx.resources->glyph(*font, cp, ink_rgb)) {
        float gx = pen + static_cast<float>(g->offset_x_px) * unit_per_fpx;
        // Shaped text puts a mark right after its letter; without the font's
        // mark positioning it would sit on the next letter, so centre it over
        // its own.
        if (adv == 0.f && isCombiningMark(cp) && base_adv > 0.f) {
          gx = base_pen + (base_adv - static_cast<float>(g->width_px) * unit_per_fpx) * 0.5f;
        }
        Vec2 p = ctx.toPixels(info.world.apply({gx, y}));
        // An inked glyph is already the colour; a white one is shared and tinted.
        if (!g->inked) {
          SDL_SetTextureColorMod(g->texture, c.r, c.g, c.b);
        }
        SDL_SetTextureAlphaMod(g->texture, c.a);
        if (rotated) {
          // Turned around the picture's top-left corner, which p already is.
          SDL_FRect dst{p.x, p.y, static_cast<float>(g->width_px) * gscale,
                        static_cast<float>(g->height_px) * gscale};
          SDL_FPoint corner{0.f, 0.f};
          SDL_RenderCopyExF(ctx.renderer, g->texture, nullptr, &dst, angle, &corner, SDL_FLIP_NONE);
        } else {
          SDL_FRect dst{std::round(p.x), std::round(p.y), static_cast<float>(g->width_px) * gscale,
                        static_cast<float>(g->height_px) * gscale};
          SDL_RenderCopyF(ctx.renderer, g->texture, nullptr, &dst);
        }
      }
      if (adv > 0.f) {
        base_pen = pen;
        base_adv = adv;
      }
      pen += adv;
    }
  }
}

}  // namespace engine
