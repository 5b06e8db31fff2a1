/*
 * Small value types for points, rectangles, colours and transforms, with the arithmetic that
 * layout, drawing and hit tests need. Everything is passed and returned by value, and no operation
 * changes its operands.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

// Plain 2D value types in canvas units (1080x1920 reference, origin top-left, y down).
struct Vec2 {
  float x = 0.f;
  float y = 0.f;

  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

inline float distance(Vec2 a, Vec2 b) {
  return (a - b).length();
}
inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
  return a + (b - a) * t;
}

struct Rect {
  float x = 0.f;
  float y = 0.f;
  float w = 0.f;
  float h = 0.f;

  // The right and bottom edges are outside, so a point on the border of two touching rects belongs
  // to one of them, and an empty rect contains nothing.
  bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  friend bool operator==(const Rect&, const Rect&) = default;
  // Rects that do not overlap give zero width or height, never a negative size.
  Rect intersect(const Rect& o) const {
    float x0 = std::max(x, o.x);
    float y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w);
    float y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
};

struct Color {
  unsigned char r = 255;
  unsigned char g = 255;
  unsigned char b = 255;
  unsigned char a = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

// A 2D affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
  float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The right operand acts first: (m * n).apply(p) equals m.apply(n.apply(p)), which is why a
  // parent's transform goes on the left.
  friend Affine operator*(const Affine& m, const Affine& n) {
    return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,          m.a * n.c + m.c * n.d,
            m.b * n.c + m.d * n.d, m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
  }
  Affine inverse() const {
    float det = a * d - b * c;
    // A transform that flattens the plane has no inverse; callers get the identity instead of a
    // division by zero.
    if (det == 0.f) {
      return {};
    }
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  static Affine translate(Vec2 t) { return {1.f, 0.f, 0.f, 1.f, t.x, t.y}; }
  static Affine scale(Vec2 s) { return {s.x, 0.f, 0.f, s.y, 0.f, 0.f}; }
  // Rotates clockwise on screen (y points down) by the given degrees.
  static Affine rotate(float degrees) {
    float r = degrees * 3.14159265358979f / 180.f;
    float cs = std::cos(r), sn = std::sin(r);
    // At 90 degrees (1, 0) becomes (0, 1), which points down the screen.
    return {cs, sn, -sn, cs, 0.f, 0.f};
  }
  // The length of the transformed x axis, so a mirrored transform still reports a positive scale.
  float scaleX() const { return std::sqrt(a * a + b * b); }
  float scaleY() const { return std::sqrt(c * c + d * d); }
  float rotationDegrees() const { return std::atan2(b, a) * 180.f / 3.14159265358979f; }
};

}  // namespace engine
