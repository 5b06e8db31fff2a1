#include "puzzle/word_selection.hpp"

#include <algorithm>
#include <cmath>

namespace quillo {

void WordSelection::SetSlots(std::vector<engine::Vec2> centres, float catch_radius) {
  slots_ = std::move(centres);
  catch_radius_ = catch_radius;
  chosen_.clear();
  last_.reset();
}

void WordSelection::Press() {
  chosen_.clear();
  last_.reset();
}

bool WordSelection::Sample(engine::Vec2 p) {
  if (slots_.empty()) {
    return false;
  }
  // The first slot with the smallest distance.
  int nearest = 0;
  float best = engine::distance(slots_[0], p);
  for (int i = 1; i < static_cast<int>(slots_.size()); ++i) {
    float d = engine::distance(slots_[static_cast<std::size_t>(i)], p);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  if (best >= catch_radius_) {
    return false;
  }
  const std::size_t n = chosen_.size();
  if (n >= 2 && chosen_[n - 2] == nearest) {
    chosen_.pop_back();
    return true;
  }
  if (std::find(chosen_.begin(), chosen_.end(), nearest) == chosen_.end()) {
    chosen_.push_back(nearest);
    return true;
  }
  return false;
}

bool WordSelection::Hold(engine::Vec2 pointer) {
  bool changed = false;
  if (last_ && catch_radius_ > 0.f) {
    const engine::Vec2 from = *last_;
    const float len = engine::distance(from, pointer);
    // Steps of half a catch radius cannot jump over a slot's catch circle.
    const int steps = static_cast<int>(std::ceil(len / (catch_radius_ * 0.5f)));
    for (int s = 1; s < steps; ++s) {
      changed |=
          Sample(engine::lerp(from, pointer, static_cast<float>(s) / static_cast<float>(steps)));
    }
  }
  changed |= Sample(pointer);
  last_ = pointer;
  return changed;
}

std::vector<int> WordSelection::Release() {
  std::vector<int> out = std::move(chosen_);
  chosen_.clear();
  last_.reset();
  return out;
}

std::vector<engine::Vec2> WordSelection::LinePoints(engine::Vec2 pointer) const {
  std::vector<engine::Vec2> points;
  for (int i : chosen_) {
    points.push_back(slots_[static_cast<std::size_t>(i)]);
  }
  // With one letter the line always reaches the finger; with more, only once
  // the finger has left the last letter's catch circle.
  if (chosen_.size() == 1 ||
      (chosen_.size() >= 2 && engine::distance(points.back(), pointer) >= catch_radius_)) {
    points.push_back(pointer);
  }
  return points;
}

}  // namespace quillo
