/*
 * Holds two fixed colour sets and hands out one by the contrast flag.
 */
#include "account/account_palette.hpp"

namespace quillo {
namespace {

// Designated initializers must keep the order in which the struct declares its fields.
constexpr AccountPalette kNormal{
    .text = {52, 36, 92, 255},
    .value = {108, 72, 196, 255},
    .field = {255, 255, 255, 255},
    .fieldText = {52, 36, 92, 255},
    .placeholder = {112, 104, 132, 255},
    .done = {20, 100, 45, 255},
    .error = {184, 36, 36, 255},
    .stripe = {244, 236, 222, 255},
    .ownRow = {252, 222, 150, 255},
};

constexpr AccountPalette kHighContrast{
    .text = {10, 6, 24, 255},
    .value = {60, 30, 130, 255},
    .field = {255, 255, 255, 255},
    .fieldText = {10, 6, 24, 255},
    .placeholder = {60, 56, 76, 255},
    .done = {10, 90, 35, 255},
    .error = {150, 20, 20, 255},
    .stripe = {255, 255, 255, 255},
    .ownRow = {255, 230, 150, 255},
};

}  // namespace

// The reference points to a constant that lives for the whole run, so callers may keep it.
const AccountPalette& accountPalette(bool high_contrast) {
  return high_contrast ? kHighContrast : kNormal;
}

}  // namespace quillo
