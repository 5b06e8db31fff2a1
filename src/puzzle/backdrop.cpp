/*
 * Flattens a gradient and the layers over it into one picture and copies it to the node's place.
 * render measures node and layers in pixels, builds a key from them, and hands the resources that
 * key with a lambda that rasterises the picture. Layers go on in the order they were added.
 */
#include "puzzle/backdrop.hpp"

#include <algorithm>
#include <string>

#include "engine/render/draw.hpp"
#include "engine/render/resources.hpp"
#include "engine/render/shape_raster.hpp"
#include "engine/render_context.hpp"
#include "engine/ui/canvas_group.hpp"

namespace quillo {

void Backdrop::render(engine::RenderContext& ctx, const engine::DrawInfo& info) const {
  if (!ctx.renderer || !ctx.resources) {
    return;
  }
  const float alpha = engine::CanvasGroup::drawAlpha(ctx, *this);
  const engine::draw::PixelRect px = engine::draw::pixelRect(ctx, info.world, info.rect);
  if (alpha <= 0.f || px.w <= 0 || px.h <= 0) {
    return;
  }
  const float sy = info.world.scaleY() * ctx.scale;
  engine::ShapeSpec base;
  base.width_px = px.w;
  base.height_px = px.h;
  base.top = top_;
  base.bottom = bottom_;
  // Each layer where it lands in the picture, at its own pixel size.
  std::vector<std::pair<engine::draw::PixelRect, engine::ShapeSpec>> looks;
  // Everything the lambda draws from must be in the key, or a changed layer would keep the old
  // picture.
  std::string key = "backdrop:" + base.key();
  for (const Layer& l : layers_) {
    engine::draw::PixelRect lp = engine::draw::pixelRect(ctx, info.world, l.rect);
    lp.x -= px.x;
    lp.y -= px.y;
    engine::ShapeSpec spec;
    spec.width_px = lp.w;
    spec.height_px = lp.h;
    // The shorter side sets the corner of an oblong layer: 0.5 on a 200 by 80 layer gives 40
    // units, then times sy for pixels.
    spec.radius_px = l.cornerRadius * std::min(l.rect.w, l.rect.h) * sy;
    spec.top = l.color;
    key += "|" + std::to_string(lp.x) + "," + std::to_string(lp.y) + ":" + spec.key();
    looks.emplace_back(lp, spec);
  }
  const engine::Sprite* s = ctx.resources->picture(key, [&] {
    engine::ShapePixels pixels = engine::rasterShape(base);
    for (const auto& [where, spec] : looks) {
      engine::drawOver(pixels, engine::rasterShape(spec), where.x, where.y);
    }
    return pixels;
  });
  if (s) {
    engine::draw::copy(ctx, s->texture, px, engine::draw::withAlpha({255, 255, 255, 255}, alpha));
  }
}

}  // namespace quillo
