/*
 * Reads and writes on/off switches as integers in the scrambled settings store, where any stored
 * value other than 0 reads as on.
 */
#include "framework/wrapper_flags.hpp"

#include "platform/settings.hpp"

namespace quillo {

bool readWrapperFlag(std::string_view key, bool when_absent) {
  const auto& store = platform::Settings::current().scrambled();
  if (!store.has(key)) {
    return when_absent;
  }
  return store.getInt(key) != 0;
}

void writeWrapperFlag(std::string_view key, bool on) {
  platform::Settings::current().scrambled().setInt(key, on ? 1 : 0);
}

}  // namespace quillo
