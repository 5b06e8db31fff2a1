#pragma once

// Contrast checks from the colours a screen draws: pairs of a mark (a letter,
// a label, an icon) and the ground under it, composed as the screen shows
// them, with the art's own colours read from its SVG.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/geometry.hpp"
#include "framework/contrast.hpp"

namespace testsupport {

struct ContrastPair {
  std::string what;
  engine::Color mark;
  engine::Color ground;
};

inline constexpr double kAa = 4.5;
// AA for graphics that carry meaning, such as an icon's symbol (not text).
inline constexpr double kAaGraphics = 3.0;

// Prints every ratio (a table to read when tuning a palette) and expects AA.
inline void expectAa(const std::string& screen, bool high_contrast,
                     const std::vector<ContrastPair>& pairs, double least = kAa) {
  ASSERT_FALSE(pairs.empty()) << screen;
  for (const ContrastPair& p : pairs) {
    const double ratio = quillo::contrastRatio(p.mark, p.ground);
    std::printf("%-10s %-14s %-50s %5.2f\n", screen.c_str(),
                high_contrast ? "high contrast" : "normal", p.what.c_str(), ratio);
    EXPECT_GE(ratio, least) << screen << (high_contrast ? " (high contrast): " : ": ") << p.what;
  }
}

// Channel by channel, as an image's colour tints its picture.
inline engine::Color multiply(engine::Color a, engine::Color b) {
  auto m = [](unsigned char x, unsigned char y) {
    return static_cast<unsigned char>((x * y + 127) / 255);
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// One colour stop of an art file's gradient (or a solid fill), with its opacity.
struct ArtStop {
  engine::Color color;
  double opacity = 1.0;
};

inline std::string readArt(const std::string& name) {
  const char* dir = std::getenv("QUILLO_ASSET_DIR");
  std::ifstream in(std::string(dir ? dir : "assets") + "/art/" + name + ".svg");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline engine::Color hexColor(const std::string& hex) {
  auto byte = [&](std::size_t at) {
    return static_cast<unsigned char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  };
  return {byte(0), byte(2), byte(4), 255};
}

// The stops of gradient `id` (g1, g2, ...) of an art file, in order.
inline std::vector<ArtStop> artGradient(const std::string& name, const std::string& id) {
  const std::string svg = readArt(name);
  std::vector<ArtStop> out;
  const std::regex grad("<(linear|radial)Gradient id=\"" + id + "\"[^>]*>(.*?)</\\1Gradient>");
  std::smatch m;
  std::string::const_iterator from = svg.begin();
  // std::regex has no lazy dot over newlines; the generator writes defs on one line.
  if (!std::regex_search(from, svg.end(), m, grad)) {
    return out;
  }
  const std::string body = m[2];
  const std::regex stop("stop-color=\"#([0-9a-fA-F]{6})\" stop-opacity=\"([0-9.]+)\"");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), stop); it != std::sregex_iterator();
       ++it) {
    out.push_back({hexColor((*it)[1]), std::stod((*it)[2])});
  }
  return out;
}

// Every opaque colour an art file paints with: gradient stops at full
// opacity and solid fills without an opacity below one.
inline std::vector<engine::Color> artOpaqueColors(const std::string& name) {
  const std::string svg = readArt(name);
  std::vector<engine::Color> out;
  const std::regex stop("stop-color=\"#([0-9a-fA-F]{6})\" stop-opacity=\"1\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), stop); it != std::sregex_iterator();
       ++it) {
    out.push_back(hexColor((*it)[1]));
  }
  const std::regex fill("fill=\"#([0-9a-fA-F]{6})\"(?! opacity)");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), fill); it != std::sregex_iterator();
       ++it) {
    out.push_back(hexColor((*it)[1]));
  }
  return out;
}

// The strongest translucent white an art file lays over itself (its
// highlights), 0 when it has none.
inline double maxWhiteOverlay(const std::string& name) {
  const std::string svg = readArt(name);
  double most = 0.0;
  const std::regex overlay("fill=\"#ffffff\" opacity=\"([0-9.]+)\"");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), overlay);
       it != std::sregex_iterator(); ++it) {
    most = std::max(most, std::stod((*it)[1]));
  }
  return most;
}

// The veil drawn over the whole of a picture's dimmed copy (<art>_dim), the
// last shape of that file; opacity 0 when there is none.
inline ArtStop artVeil(const std::string& art) {
  const std::string svg = readArt(art + "_dim");
  const std::regex veil("<rect [^>]*fill=\"#([0-9a-fA-F]{6})\" opacity=\"([0-9.]+)\"/>\\s*</svg>");
  std::smatch m;
  if (!std::regex_search(svg, m, veil)) {
    return {{0, 0, 0, 255}, 0.0};
  }
  return {hexColor(m[1]), std::stod(m[2])};
}

// A colour of a scene picture as the screen shows it: in high contrast
// under the veil of the picture's dimmed copy.
inline engine::Color shownBackdrop(const std::string& art, engine::Color c, bool high_contrast) {
  if (!high_contrast) {
    return c;
  }
  const ArtStop v = artVeil(art);
  engine::Color veil = v.color;
  veil.a = static_cast<unsigned char>(std::lround(v.opacity * 255.0));
  return quillo::over(veil, c);
}

// The colour that lies lightest under light text.
inline engine::Color lightest(const std::vector<engine::Color>& colors) {
  return *std::max_element(colors.begin(), colors.end(), [](engine::Color a, engine::Color b) {
    return quillo::contrastRatio(a, {0, 0, 0, 255}) < quillo::contrastRatio(b, {0, 0, 0, 255});
  });
}

// The same colour with `opacity` of white laid over it (a gloss).
inline engine::Color glossed(engine::Color c, double opacity) {
  const auto a = static_cast<unsigned char>(std::lround(opacity * 255.0));
  return quillo::over({255, 255, 255, a}, c);
}

}  // namespace testsupport
