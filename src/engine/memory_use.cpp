#include "engine/memory_use.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__EMSCRIPTEN__)
#include <emscripten/heap.h>
#elif defined(__linux__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace engine::memory {

#if defined(__EMSCRIPTEN__)

// The browser gives one heap that only grows: its size is what is held, and
// also the most ever held.
std::optional<std::size_t> residentBytes() {
  return emscripten_get_heap_size();
}
std::optional<std::size_t> peakBytes() {
  return emscripten_get_heap_size();
}
bool resetPeak() {
  return false;
}
void keepLargeBuffersApart() {}
void returnFreePages() {}

#elif defined(__linux__)

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in bytes.
std::optional<std::size_t> statusField(const char* name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(name);
  while (std::getline(in, line)) {
    if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':') {
      unsigned long long kb = 0;
      if (std::sscanf(line.c_str() + n + 1, "%llu", &kb) == 1) {
        return static_cast<std::size_t>(kb) * 1024;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> residentBytes() {
  return statusField("VmRSS");
}

std::optional<std::size_t> peakBytes() {
  return statusField("VmHWM");
}

bool resetPeak() {
  // "5" resets the peak resident size to the current one.
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

void keepLargeBuffersApart() {
#if defined(__GLIBC__)
  // A fixed threshold: glibc otherwise raises it to the size of each large
  // block freed, and the next screens' pictures then fragment the heap.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void returnFreePages() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

#else

std::optional<std::size_t> residentBytes() {
  return std::nullopt;
}
std::optional<std::size_t> peakBytes() {
  return std::nullopt;
}
bool resetPeak() {
  return false;
}
void keepLargeBuffersApart() {}
void returnFreePages() {}

#endif

}  // namespace engine::memory
