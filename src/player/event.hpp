#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace quillo {

// A multicast notification: listeners add themselves and get a handle to remove
// themselves with; raising with no listener does nothing. A listener may add or
// remove listeners while being called; the change applies from the next raise.
template <typename... Args>
class Event {
 public:
  using Handle = int;

  // Adds a listener and returns its handle.
  Handle Add(std::function<void(Args...)> listener) {
    const Handle handle = ++last_handle_;
    listeners_.emplace_back(handle, std::move(listener));
    return handle;
  }
  // Removes the listener of the handle; unknown handles are ignored.
  void Remove(Handle handle) {
    std::erase_if(listeners_, [handle](const auto& entry) { return entry.first == handle; });
  }
  // Calls every listener in the order they were added.
  void Raise(Args... args) const {
    const auto snapshot = listeners_;
    for (const auto& [handle, listener] : snapshot) {
      listener(args...);
    }
  }
  std::size_t size() const { return listeners_.size(); }
  void Clear() { listeners_.clear(); }

 private:
  std::vector<std::pair<Handle, std::function<void(Args...)>>> listeners_;
  Handle last_handle_ = 0;
};

}  // namespace quillo
