/*
 * Holds the player's display switches in static members, restores them from the settings store and
 * writes each change straight back. A setter updates the member first, then the store, and raises
 * the generation last. Text size and reduced motion are also copied into the engine's options.
 */
#include "framework/display_settings.hpp"

#include <spdlog/spdlog.h>

#include "engine/display_options.hpp"
#include "framework/wrapper_flags.hpp"
#include "platform/settings.hpp"

namespace quillo {
namespace {

// Reads the static members back, so a caller must assign them before calling.
void applyToEngine() {
  engine::DisplayOptions::textScale = textScaleOf(DisplaySettings::GetTextSize());
  engine::DisplayOptions::reducedMotion = DisplaySettings::ReducedMotion();
}

}  // namespace

float textScaleOf(TextSize size) {
  switch (size) {
    case TextSize::Large:
      return 1.2f;
    case TextSize::Largest:
      return 1.4f;
    case TextSize::Normal:
      break;
  }
  return 1.f;
}

std::string_view textSizeName(TextSize size) {
  switch (size) {
    case TextSize::Large:
      return "large";
    case TextSize::Largest:
      return "largest";
    case TextSize::Normal:
      break;
  }
  return "normal";
}

std::string_view textSizeCaption(TextSize size) {
  switch (size) {
    case TextSize::Large:
      return "بزرگ";
    case TextSize::Largest:
      return "بزرگ‌تر";
    case TextSize::Normal:
      break;
  }
  return "معمولی";
}

void DisplaySettings::Load() {
  const auto& store = platform::Settings::current().scrambled();
  // Reset first, so that a missing or out-of-range key ends at Normal even when Load() runs a
  // second time.
  textSize_ = TextSize::Normal;
  if (store.has(kTextSizeKey)) {
    const int v = store.getInt(kTextSizeKey);
    // Checked before the cast: a stored 3 would otherwise become a TextSize that no case of the
    // switches matches.
    if (v >= 0 && v <= 2) {
      textSize_ = static_cast<TextSize>(v);
    } else {
      spdlog::warn("display: stored text size {} is out of range, using normal", v);
    }
  }
  highContrast_ = readWrapperFlag(kHighContrastKey, false);
  leftHanded_ = readWrapperFlag(kLeftHandedKey, false);
  reducedMotion_ = readWrapperFlag(kReducedMotionKey, false);
  applyToEngine();
  // Raised even if the loaded values equal the old ones, so a screen that compares generations
  // refreshes after each load.
  ++generation_;
}

void DisplaySettings::SetTextSize(TextSize size) {
  textSize_ = size;
  platform::Settings::current().scrambled().setInt(kTextSizeKey, static_cast<int>(size));
  applyToEngine();
  ++generation_;
}

void DisplaySettings::SetHighContrast(bool on) {
  highContrast_ = on;
  writeWrapperFlag(kHighContrastKey, on);
  ++generation_;
}

void DisplaySettings::SetLeftHanded(bool on) {
  leftHanded_ = on;
  writeWrapperFlag(kLeftHandedKey, on);
  ++generation_;
}

void DisplaySettings::SetReducedMotion(bool on) {
  reducedMotion_ = on;
  writeWrapperFlag(kReducedMotionKey, on);
  applyToEngine();
  ++generation_;
}

nlohmann::json DisplaySettings::State() {
  return {{"text_size", std::string(textSizeName(textSize_))},
          {"text_scale", textScaleOf(textSize_)},
          {"high_contrast", highContrast_},
          {"left_handed", leftHanded_},
          {"reduced_motion", reducedMotion_}};
}

}  // namespace quillo
