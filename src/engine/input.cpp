/*
 * Buffers raw input and turns recorded events into state to poll: takeQueue() empties the queue,
 * beginFrame() clears the last frame's state, and record() applies events one by one.
 */
#include "engine/input.hpp"

#include <algorithm>

namespace engine {

bool Input::keyPressed(int keycode) const {
  return std::find(keys_.begin(), keys_.end(), keycode) != keys_.end();
}

std::vector<Input::RawEvent> Input::takeQueue() {
  std::vector<RawEvent> out;
  out.swap(queue_);
  return out;
}

// held_ and position_ survive, since a press can last many frames.
void Input::beginFrame() {
  pressed_ = false;
  released_ = false;
  back_ = false;
  keys_.clear();
  typed_.clear();
}

void Input::record(const RawEvent& e) {
  switch (e.kind) {
    case Kind::PointerDown:
      held_ = true;
      pressed_ = true;
      position_ = e.position;
      break;
    case Kind::PointerMove:
      position_ = e.position;
      break;
    // A press and release in one frame leave both flags set and held_ false.
    case Kind::PointerUp:
      held_ = false;
      released_ = true;
      position_ = e.position;
      break;
    case Kind::Back:
      back_ = true;
      break;
    case Kind::Key:
      keys_.push_back(e.key);
      break;
    case Kind::Text:
      typed_ += e.text;
      break;
  }
}

}  // namespace engine
