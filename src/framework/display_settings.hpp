#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quillo {

enum class TextSize { Normal = 0, Large = 1, Largest = 2 };

// The player's display switches: text size, high contrast, left-handed layout
// and reduced motion. Kept in the settings store beside the sound and music
// switches; Load() reads them and hands the engine its part.
class DisplaySettings {
 public:
  static constexpr const char* kTextSizeKey = "text_size";
  static constexpr const char* kHighContrastKey = "high_contrast";
  static constexpr const char* kLeftHandedKey = "left_handed";
  static constexpr const char* kReducedMotionKey = "reduced_motion";

  static void Load();

  static TextSize GetTextSize() { return textSize_; }
  static void SetTextSize(TextSize size);
  static bool HighContrast() { return highContrast_; }
  static void SetHighContrast(bool on);
  static bool LeftHanded() { return leftHanded_; }
  static void SetLeftHanded(bool on);
  static bool ReducedMotion() { return reducedMotion_; }
  static void SetReducedMotion(bool on);

  // Raised on every change, so that a screen already up can follow.
  static int Generation() { return generation_; }

  // The switches for the headless driver.
  static nlohmann::json State();

 private:
  static inline TextSize textSize_ = TextSize::Normal;
  static inline bool highContrast_ = false;
  static inline bool leftHanded_ = false;
  static inline bool reducedMotion_ = false;
  static inline int generation_ = 0;
};

float textScaleOf(TextSize size);
std::string_view textSizeName(TextSize size);
// The player's word for the size, in logical Persian.
std::string_view textSizeCaption(TextSize size);

}  // namespace quillo
