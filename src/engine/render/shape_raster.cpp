/*
 * Paints rounded rectangles, discs and rings into plain pixel buffers in memory and blends one
 * such buffer over another. rasterShape clamps the spec, then works row by row: it measures the
 * coverage of the left half, mirrors it to the right, and multiplies it into the fill's alpha. A
 * ring is the outer shape's coverage minus that of a smaller inner one. The functions share no
 * state, so each result depends on the arguments alone.
 */
#include "engine/render/shape_raster.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {
namespace {

// Covered fraction of the pixel whose centre is (x, y) relative to the
// shape's centre: a half-pixel band across the signed distance to the edge.
float coverage(float x, float y, float half_w, float half_h, float radius) {
  // A ring as thick as half the shorter side leaves an inner shape of zero size, so nothing is
  // subtracted and the ring comes out solid.
  if (half_w <= 0.f || half_h <= 0.f) {
    return 0.f;
  }
  const float qx = std::abs(x) - (half_w - radius);
  const float qy = std::abs(y) - (half_h - radius);
  const float ox = std::max(qx, 0.f);
  const float oy = std::max(qy, 0.f);
  // The root measures distance outside the corner circle's centre, the min term depth inside. A
  // pixel centre exactly on the edge has d = 0 and gets coverage 0.5.
  const float d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
  return std::clamp(0.5f - d, 0.f, 1.f);
}

std::uint8_t channel(unsigned char from, unsigned char to, float t) {
  const float a = from;
  const float b = to;
  return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

}  // namespace

std::string ShapeSpec::key() const {
  char buf[160];
  // Radius and ring are printed to two decimals, so radii 4.001 and 4.004 share a key.
  std::snprintf(buf, sizeof buf, "shape:%dx%d:r%.2f:g%.2f:%02x%02x%02x%02x:%02x%02x%02x%02x",
                width_px, height_px, static_cast<double>(radius_px), static_cast<double>(ring_px),
                top.r, top.g, top.b, top.a, bottom.r, bottom.g, bottom.b, bottom.a);
  return buf;
}

ShapePixels rasterShape(const ShapeSpec& spec) {
  ShapePixels out;
  const int w = std::max(0, spec.width_px);
  const int h = std::max(0, spec.height_px);
  out.width_px = w;
  out.height_px = h;
  out.argb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
  if (w == 0 || h == 0) {
    return out;
  }
  const float half_w = static_cast<float>(w) * 0.5f;
  const float half_h = static_cast<float>(h) * 0.5f;
  // A 40x20 shape asking for radius 50 gets 10, which makes a pill.
  const float radius = std::clamp(spec.radius_px, 0.f, std::min(half_w, half_h));
  const float ring = spec.ring_px > 0.f ? std::min(spec.ring_px, std::min(half_w, half_h)) : 0.f;
  // Shrinking the radius by the ring's thickness keeps both curves concentric, so the ring is
  // equally thick around corners.
  const float inner_radius = std::max(0.f, radius - ring);
  const bool gradient = spec.bottom.a > 0;
  // Left of this column a row's coverage varies; right of it, up to the
  // middle, it is the same as here (the straight part of the edge).
  const int band = ring > 0.f ? (w + 1) / 2 : std::min((w + 1) / 2, static_cast<int>(radius) + 2);
  std::vector<float> row_cov(static_cast<std::size_t>(w));
  bool opaque = true;
  for (int y = 0; y < h; ++y) {
    const float cy = static_cast<float>(y) + 0.5f - half_h;
    const float t = std::clamp((static_cast<float>(y) + 0.5f) / static_cast<float>(h), 0.f, 1.f);
    const Color& a = spec.top;
    const Color c = gradient ? Color{channel(a.r, spec.bottom.r, t), channel(a.g, spec.bottom.g, t),
                                     channel(a.b, spec.bottom.b, t), channel(a.a, spec.bottom.a, t)}
                             : a;
    for (int x = 0; x < (w + 1) / 2; ++x) {
      float cov;
      if (x >= band) {
        cov = row_cov[static_cast<std::size_t>(band - 1)];
      } else {
        const float cx = static_cast<float>(x) + 0.5f - half_w;
        cov = coverage(cx, cy, half_w, half_h, radius);
        if (ring > 0.f) {
          cov -= coverage(cx, cy, half_w - ring, half_h - ring, inner_radius);
          cov = std::max(cov, 0.f);
        }
      }
      row_cov[static_cast<std::size_t>(x)] = cov;
      // With an odd width the middle column mirrors onto itself.
      row_cov[static_cast<std::size_t>(w - 1 - x)] = cov;
    }
    std::uint32_t* row =
        out.argb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    const std::uint32_t rgb =
        (static_cast<std::uint32_t>(c.r) << 16) | (static_cast<std::uint32_t>(c.g) << 8) | c.b;
    for (int x = 0; x < w; ++x) {
      const auto alpha = static_cast<std::uint32_t>(
          std::lround(static_cast<float>(c.a) * row_cov[static_cast<std::size_t>(x)]));
      opaque = opaque && alpha == 255u;
      // Fully transparent pixels become 0, keeping no colour.
      row[x] = (alpha << 24) | (alpha ? rgb : 0u);
    }
  }
  out.opaque = opaque;
  return out;
}

void drawOver(ShapePixels& dst, const ShapePixels& src, int x, int y) {
  // Without overlap the ranges are empty and dst stays unchanged.
  const int x0 = std::max(0, x);
  const int y0 = std::max(0, y);
  const int x1 = std::min(dst.width_px, x + src.width_px);
  const int y1 = std::min(dst.height_px, y + src.height_px);
  bool opaque = dst.opaque;
  for (int py = y0; py < y1; ++py) {
    std::uint32_t* d = dst.argb.data() + static_cast<std::size_t>(py) * dst.width_px;
    const std::uint32_t* s = src.argb.data() + static_cast<std::size_t>(py - y) * src.width_px - x;
    for (int px = x0; px < x1; ++px) {
      const std::uint32_t sp = s[px];
      const std::uint32_t sa = sp >> 24;
      // Besides saving work, this skip keeps oa above zero, and mix divides by it.
      if (sa == 0) {
        continue;
      }
      const std::uint32_t dp = d[px];
      const std::uint32_t da = dp >> 24;
      // out = src + dst * (1 - src alpha), in straight alpha.
      const std::uint32_t oa = sa + da * (255 - sa) / 255;
      auto mix = [&](int shift) {
        const std::uint32_t sc = (sp >> shift) & 0xFFu;
        const std::uint32_t dc = (dp >> shift) & 0xFFu;
        return (sc * sa * 255 + dc * da * (255 - sa) + oa * 255 / 2) / (oa * 255);
      };
      d[px] = (oa << 24) | (mix(16) << 16) | (mix(8) << 8) | mix(0);
      // The flag can only be lost here: covering a translucent dst completely with opaque pixels
      // does not set it.
      opaque = opaque && oa == 255u;
    }
  }
  dst.opaque = opaque;
}

}  // namespace engine
