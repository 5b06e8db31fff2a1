#pragma once

#include <string_view>

namespace quillo {

// On/off switches kept as integers 1/0 through the settings-store wrapper, with
// a value for a key that was never written.
bool readWrapperFlag(std::string_view key, bool when_absent);
void writeWrapperFlag(std::string_view key, bool on);

}  // namespace quillo
