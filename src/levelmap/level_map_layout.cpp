/*
 * Turns the road file, or a computed zigzag when it can't be used, into one stop per level and
 * answers a scrolling view's geometry questions from them. Both routes leave stops_ sorted, with
 * level N at index N-1, and the lookups by level depend on that. Part numbers grow upwards while y
 * grows downwards, so partTop does the flip in both routes.
 */
#include "levelmap/level_map_layout.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace quillo {

LevelMapLayout LevelMapLayout::Load(const std::filesystem::path& map_path_json, int level_count) {
  LevelMapLayout layout;
  std::ifstream in(map_path_json, std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    if (layout.parse(text.str(), level_count)) {
      return layout;
    }
  }
  spdlog::warn("map: cannot use {}; the levels stand on a plain road", map_path_json.string());
  return Fallback(level_count);
}

bool LevelMapLayout::parse(std::string_view json_text, int level_count) {
  std::vector<Stop> stops;
  try {
    // Syntax errors, absent keys and wrong types all throw, so the one catch below rejects the
    // whole file.
    auto json = nlohmann::json::parse(json_text);
    for (const auto& n : json.at("nodes")) {
      Stop s;
      s.level = n.at("level").get<int>();
      s.part = n.at("part").get<int>();
      auto x = n.at("x").get<float>();
      auto y = n.at("y").get<float>();
      if (s.part < 1 || s.part > kParts || x < 0.f || x > kPartWidth || y < 0.f ||
          y > kPartHeight) {
        spdlog::warn("map: stop of level {} lies outside the map", s.level);
        return false;
      }
      // The file's y is relative to its own part: y 100 in part 1 becomes 1920 * 6 + 100 = 11620.
      s.content = {x, partTop(s.part) + y};
      stops.push_back(s);
    }
  } catch (const std::exception& e) {
    spdlog::warn("map: the road file is damaged: {}", e.what());
    return false;
  }
  std::sort(stops.begin(), stops.end(),
            [](const Stop& a, const Stop& b) { return a.level < b.level; });
  if (static_cast<int>(stops.size()) < level_count) {
    spdlog::warn("map: the road has {} stops for {} levels", stops.size(), level_count);
    return false;
  }
  // Gaps and duplicates both break the match: levels 1, 2, 2, 3 put a 2 where 3 is due.
  for (int i = 0; i < level_count; ++i) {
    if (stops[static_cast<std::size_t>(i)].level != i + 1) {
      spdlog::warn("map: the road has no stop for level {}", i + 1);
      return false;
    }
  }
  stops.resize(static_cast<std::size_t>(level_count));
  stops_ = std::move(stops);
  return true;
}

LevelMapLayout LevelMapLayout::Fallback(int level_count) {
  LevelMapLayout layout;
  for (int i = 0; i < level_count; ++i) {
    const int in_part = i % 60;
    const int row = in_part / 5;
    int col = in_part % 5;
    // Odd rows run right to left, so the road turns straight up: levels 5 and 6 both stand at x
    // 890.
    if (row % 2 == 1) {
      col = 4 - col;
    }
    Stop s;
    s.level = i + 1;
    s.part = std::min(kParts, i / 60 + 1);
    s.content = {190.f + 175.f * static_cast<float>(col),
                 partTop(s.part) + 1840.f - 160.f * static_cast<float>(row)};
    layout.stops_.push_back(s);
  }
  return layout;
}

const LevelMapLayout::Stop& LevelMapLayout::stop(int level) const {
  static const Stop none;
  if (stops_.empty()) {
    return none;
  }
  // Clamping to 1..count() needs at least one stop, hence the empty check first.
  int i = std::clamp(level, 1, count()) - 1;
  return stops_[static_cast<std::size_t>(i)];
}

float LevelMapLayout::clampOffset(float offset, float view_height) {
  // The inner max keeps the upper bound from dropping below 0 when the view is taller than the
  // content, since std::clamp needs ordered bounds.
  return std::clamp(offset, 0.f, std::max(0.f, kContentHeight - view_height));
}

float LevelMapLayout::offsetForLevel(int level, float view_height) const {
  return clampOffset(stop(level).content.y - view_height * 0.5f, view_height);
}

std::vector<int> LevelMapLayout::visibleLevels(float offset, float view_height,
                                               float margin) const {
  std::vector<int> out;
  const float top = offset - margin - kButtonSize * 0.5f;
  const float bottom = offset + view_height + margin + kButtonSize * 0.5f;
  for (const Stop& s : stops_) {
    if (s.content.y >= top && s.content.y <= bottom) {
      out.push_back(s.level);
    }
  }
  return out;
}

std::vector<int> LevelMapLayout::visibleParts(float offset, float view_height) {
  std::vector<int> out;
  for (int part = kParts; part >= 1; --part) {
    float top = partTop(part);
    if (top < offset + view_height && top + kPartHeight > offset) {
      out.push_back(part);
    }
  }
  std::reverse(out.begin(), out.end());
  return out;
}

int LevelMapLayout::partAt(float offset, float view_height) {
  float centre = clampOffset(offset, view_height) + view_height * 0.5f;
  int from_top = static_cast<int>(centre / kPartHeight);
  // The padding lies below part 1: a centre at 13500 gives from_top 7 and so part 0, which is
  // raised to 1.
  return std::clamp(kParts - from_top, 1, kParts);
}

std::vector<engine::Vec2> LevelMapLayout::waypoints(int from_level, int to_level) const {
  std::vector<engine::Vec2> out;
  if (stops_.empty()) {
    return out;
  }
  from_level = std::clamp(from_level, 1, count());
  to_level = std::clamp(to_level, 1, count());
  const int step = to_level >= from_level ? 1 : -1;
  // The test sits after the push so that to_level is included in either direction: 5 to 3 gives 5,
  // 4, 3.
  for (int l = from_level;; l += step) {
    out.push_back(stop(l).content);
    if (l == to_level) {
      break;
    }
  }
  return out;
}

}  // namespace quillo
