#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Small text helpers the game uses for lists kept in settings and level assets:
// "a|b|c" to a list and back. Pieces are never trimmed, because stored word lists
// must round-trip exactly. CUtils is a namespace so that other areas (scene
// loading, action timers) can add their own helpers under the same name.
namespace quillo::CUtils {

// Splits text at every separator, dropping empty pieces; empty text gives an empty list.
std::vector<std::string> BuildListFromString(std::string_view text, char separator = '|');

// Splits like BuildListFromString and parses each piece as a decimal integer;
// pieces that are not integers are skipped.
std::vector<int> BuildIntListFromString(std::string_view text, char separator = '|');

// Joins the decimal or text form of each value with the separator between them.
template <typename Range>
std::string BuildStringFromCollection(const Range& values, char separator = '|') {
  std::string out;
  bool first = true;
  for (const auto& value : values) {
    if (!first) {
      out += separator;
    }
    first = false;
    using Value = std::decay_t<decltype(value)>;
    if constexpr (std::is_convertible_v<Value, std::string_view>) {
      out += std::string_view(value);
    } else if constexpr (std::is_same_v<Value, bool>) {
      out += value ? "True" : "False";
    } else if constexpr (std::is_integral_v<Value>) {
      out += std::to_string(value);
    } else {
      std::ostringstream stream;
      stream << value;
      out += stream.str();
    }
  }
  return out;
}

}  // namespace quillo::CUtils
