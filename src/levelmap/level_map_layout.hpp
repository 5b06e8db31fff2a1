#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "engine/geometry.hpp"

namespace quillo {

// Where every level stands on the tall map picture. The map is seven parts of
// 1080x1920 stacked upwards (part 1 at the bottom), and content coordinates
// run from the top of the topmost part down, as the canvas does. A scroll
// offset is how far the view's top edge is below the content's top.
class LevelMapLayout {
 public:
  static constexpr int kParts = 7;
  static constexpr float kPartWidth = 1080.f;
  static constexpr float kPartHeight = 1920.f;
  // Ground below the first part, so the first row can scroll clear of the
  // buttons along the bottom of the screen.
  static constexpr float kBottomPadding = 260.f;
  static constexpr float kContentHeight = kPartHeight * kParts + kBottomPadding;
  // Level buttons are this wide and tall (with their stars below).
  static constexpr float kButtonSize = 140.f;

  struct Stop {
    int level = 0;  // 1-based
    int part = 1;   // 1 = bottom
    engine::Vec2 content;
  };

  // Reads the stops from the art's map_path.json; a missing or damaged file is
  // logged and a plain winding road of the same shape is laid out instead.
  static LevelMapLayout Load(const std::filesystem::path& map_path_json, int level_count);
  // Parses the file's text; false (nothing changed) when it is unusable.
  bool parse(std::string_view json_text, int level_count);
  // The winding road without the file: 5 stops a row, 12 rows a part.
  static LevelMapLayout Fallback(int level_count);

  int count() const { return static_cast<int>(stops_.size()); }
  const std::vector<Stop>& stops() const { return stops_; }
  // Returns the stop of a 1-based level (clamped to the known ones).
  const Stop& stop(int level) const;

  // Returns the scroll offset that centres a level in a view of that height,
  // kept inside the content.
  float offsetForLevel(int level, float view_height) const;
  static float clampOffset(float offset, float view_height);
  // Levels whose button overlaps the view (grown by margin on both ends), ascending.
  std::vector<int> visibleLevels(float offset, float view_height, float margin = 0.f) const;
  // Map parts (1..7) that overlap the view.
  static std::vector<int> visibleParts(float offset, float view_height);
  // The part (1..7) a scroll offset's view centre stands in.
  static int partAt(float offset, float view_height);
  // Top of a part in content coordinates.
  static float partTop(int part) { return kPartHeight * static_cast<float>(kParts - part); }

  // The road's stops from one level to another, both included, in walking order.
  std::vector<engine::Vec2> waypoints(int from_level, int to_level) const;

 private:
  std::vector<Stop> stops_;
};

}  // namespace quillo
