#pragma once

#include <cstddef>
#include <optional>

namespace engine::memory {

// What the process holds, as the platform can tell it: resident pages on a
// desktop, the heap in a browser. Null where it cannot be told.
std::optional<std::size_t> residentBytes();
// The most held since the start or the last resetPeak().
std::optional<std::size_t> peakBytes();
// Starts the peak again from what is held now; false where it cannot.
bool resetPeak();

// Large picture buffers come and go by the megabyte. Where the allocator
// allows, they are given pages of their own, which go back to the system when
// freed, instead of holes in the heap that nothing else fills. Call once,
// before the first picture.
void keepLargeBuffersApart();
// Hands pages the allocator keeps free back to the system (after a screen's
// pictures went). Nothing where the allocator has no such call.
void returnFreePages();

}  // namespace engine::memory
