#pragma once

#include <optional>
#include <vector>

#include "engine/geometry.hpp"

namespace quillo {

// The word being spelled on the wheel, as a list of chosen slots, fed with
// pointer positions while the finger is down. A slot joins when the finger
// comes within the catch radius of it; coming back onto the second-to-last
// chosen slot takes the last one off; a slot is never chosen twice. Between
// two pointer positions the path is followed in short steps, so a fast swipe
// that crosses a slot between two frames still picks it up.
class WordSelection {
 public:
  // Sets the slots' centres and the catch radius (same units, e.g. canvas).
  void SetSlots(std::vector<engine::Vec2> centres, float catch_radius);
  const std::vector<engine::Vec2>& Slots() const { return slots_; }
  float CatchRadius() const { return catch_radius_; }

  // Starts a new word: nothing chosen.
  void Press();
  // Follows the finger to a position; returns true when the chosen list changed.
  bool Hold(engine::Vec2 pointer);
  // Ends the word: returns the chosen slots and empties the list.
  std::vector<int> Release();

  const std::vector<int>& Chosen() const { return chosen_; }
  // Returns the line's control points: the chosen slots, then the finger
  // (with one slot always; with more only once it is a catch radius away).
  std::vector<engine::Vec2> LinePoints(engine::Vec2 pointer) const;

 private:
  bool Sample(engine::Vec2 p);

  std::vector<engine::Vec2> slots_;
  float catch_radius_ = 0.f;
  std::vector<int> chosen_;
  std::optional<engine::Vec2> last_;
};

}  // namespace quillo
