/*
 * Holds two fixed colour sets for the intro and returns a reference to one of them; both are
 * constants with static lifetime, so callers may keep the reference.
 */
#include "intro/intro_palette.hpp"

namespace quillo {
namespace {

constexpr IntroPalette kNormal{
    .tileLetter = {108, 72, 196, 255},
    .tileFace = {253, 247, 236, 235},
    .title = {255, 255, 255, 255},
    .subtitle = {236, 226, 255, 255},
    .loading = {255, 255, 255, 255},
    .version = {190, 176, 235, 255},
};

constexpr IntroPalette kHighContrast{
    .tileLetter = {30, 12, 80, 255},
    .tileFace = {255, 255, 255, 255},
    .title = {255, 255, 255, 255},
    .subtitle = {255, 255, 255, 255},
    .loading = {255, 255, 255, 255},
    .version = {236, 230, 255, 255},
};

}  // namespace

const IntroPalette& introPalette(bool high_contrast) {
  return high_contrast ? kHighContrast : kNormal;
}

}  // namespace quillo
