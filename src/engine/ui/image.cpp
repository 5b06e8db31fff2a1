#include "engine/ui/image.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/node.hpp"
#include "engine/render/draw.hpp"
#include "engine/render/resources.hpp"
#include "engine/render_context.hpp"
#include "engine/ui/canvas_group.hpp"

namespace engine {
namespace {

unsigned char mul(unsigned char a, unsigned char b) {
  return static_cast<unsigned char>((static_cast<int>(a) * static_cast<int>(b) + 127) / 255);
}

// Start angle of a radial sweep; angles grow clockwise on screen (y down).
float startAngle(Image::FillOrigin o) {
  switch (o) {
    case Image::FillOrigin::Right:
      return 0.f;
    case Image::FillOrigin::Bottom:
      return 0.5f * std::numbers::pi_v<float>;
    case Image::FillOrigin::Left:
      return std::numbers::pi_v<float>;
    case Image::FillOrigin::Top:
      return 1.5f * std::numbers::pi_v<float>;
  }
  return 0.f;
}

// Point on the square [-1,1]^2 seen from its centre at an angle.
Vec2 squarePoint(float angle) {
  float cx = std::cos(angle), sy = std::sin(angle);
  float m = std::max(std::abs(cx), std::abs(sy));
  return {cx / m, sy / m};
}

}  // namespace

Color Image::drawColor() const {
  return {mul(color.r, tint.r), mul(color.g, tint.g), mul(color.b, tint.b), mul(color.a, tint.a)};
}

Rect Image::pictureRect(const Rect& r, float aspect) const {
  if (!preserveAspect || aspect <= 0.f || r.h <= 0.f) {
    return r;
  }
  float node_aspect = r.w / r.h;
  if (node_aspect > aspect) {
    float w = r.h * aspect;
    return {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
  }
  float h = r.w / aspect;
  return {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
}

bool Image::raycastTarget() const {
  return raycastEnabled && CanvasGroup::raycastsAllowedAt(node());
}

void Image::render(RenderContext& ctx, const DrawInfo& info) const {
  if (!ctx.renderer) {
    return;
  }
  Color c = draw::withAlpha(drawColor(), CanvasGroup::drawAlpha(ctx, *this));
  float amount = std::clamp(fillAmount, 0.f, 1.f);
  if (c.a == 0 || (fillMethod != FillMethod::None && amount <= 0.f)) {
    return;
  }
  const Sprite* s = nullptr;
  Rect r = info.rect;
  if (!sprite.empty() && ctx.resources) {
    const float aspect = ctx.resources->spriteAspect(sprite).value_or(1.f);
    const Rect pic = pictureRect(r, aspect);
    const draw::PixelRect px = draw::pixelRect(ctx, info.world, pic);
    if (px.w != last_w_px_ || px.h != last_h_px_) {
      steady_frames_ = last_w_px_ == 0 ? 2 : 0;
      last_w_px_ = px.w;
      last_h_px_ = px.h;
    } else if (steady_frames_ < 2) {
      ++steady_frames_;
    }
    if (steady_frames_ >= 2 && draw::isAxisAligned(info.world)) {
      // Still and upright: rasterised at exactly the pixels it covers.
      s = ctx.resources->spriteExact(sprite, px.w, px.h);
      if (!s && ctx.resources->coming(sprite, px.w, px.h)) {
        // Being made on the worker: another size of it meanwhile, else nothing
        // (never a plain box where a picture belongs).
        ctx.resources->countComingDraw();
        s = ctx.resources->standIn(sprite);
        if (!s) {
          return;
        }
      }
    } else {
      // Resizing or turned: a step of the size ladder, so that a tween makes
      // no picture per frame; both sides get the pixels they are drawn at.
      float px_w = r.w * info.world.scaleX() * ctx.scale;
      float px_h = r.h * info.world.scaleY() * ctx.scale;
      float need = aspect >= 1.f ? std::max(px_w, px_h * aspect) : std::max(px_h, px_w / aspect);
      s = ctx.resources->sprite(sprite, static_cast<int>(std::ceil(need)));
    }
    if (s) {
      r = pic;
    }
  }
  if (fillMethod == FillMethod::Radial360 && amount < 1.f) {
    drawRadial(ctx, info, r, s, c);
    return;
  }
  Rect uv{0.f, 0.f, 1.f, 1.f};
  if (fillMethod == FillMethod::Horizontal) {
    float keep = r.w * amount;
    if (fillOrigin == FillOrigin::Right) {
      r.x += r.w - keep;
      uv.x = 1.f - amount;
    }
    r.w = keep;
    uv.w = amount;
  } else if (fillMethod == FillMethod::Vertical) {
    float keep = r.h * amount;
    if (fillOrigin != FillOrigin::Top) {
      r.y += r.h - keep;
      uv.y = 1.f - amount;
    }
    r.h = keep;
    uv.h = amount;
  }
  if (s) {
    draw::texture(ctx, s->texture, uv, info.world, r, c);
  } else {
    draw::fillRect(ctx, info.world, r, c);
  }
}

void Image::drawRadial(RenderContext& ctx, const DrawInfo& info, const Rect& r, const Sprite* s,
                       Color c) const {
  float amount = std::clamp(fillAmount, 0.f, 1.f);
  float a0 = startAngle(fillOrigin);
  float sweep = amount * 2.f * std::numbers::pi_v<float> * (fillClockwise ? 1.f : -1.f);
  // The square's edges are straight between corners, so a fan through the
  // start, every corner passed and the end is exact.
  std::vector<float> angles{a0};
  for (int k = 0; k < 8; ++k) {
    float corner = (0.25f + 0.5f * static_cast<float>(k)) * std::numbers::pi_v<float>;
    float rel = fillClockwise ? corner - a0 : a0 - corner;
    rel = std::fmod(rel + 8.f * std::numbers::pi_v<float>, 2.f * std::numbers::pi_v<float>);
    if (rel > 1e-5f && rel < std::abs(sweep) - 1e-5f) {
      angles.push_back(fillClockwise ? a0 + rel : a0 - rel);
    }
  }
  std::sort(angles.begin() + 1, angles.end(),
            [&](float x, float y) { return fillClockwise ? x < y : x > y; });
  angles.push_back(a0 + sweep);
  auto vertex = [&](Vec2 unit) {
    Vec2 local{r.x + (unit.x + 1.f) * 0.5f * r.w, r.y + (unit.y + 1.f) * 0.5f * r.h};
    return draw::Vertex{info.world.apply(local), {(unit.x + 1.f) * 0.5f, (unit.y + 1.f) * 0.5f}, c};
  };
  std::vector<draw::Vertex> tris;
  tris.reserve(angles.size() * 3);
  draw::Vertex centre = vertex({0.f, 0.f});
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
    tris.push_back(centre);
    tris.push_back(vertex(squarePoint(angles[i])));
    tris.push_back(vertex(squarePoint(angles[i + 1])));
  }
  draw::triangles(ctx, s ? s->texture : nullptr, tris);
}

}  // namespace engine
