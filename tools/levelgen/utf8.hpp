#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillo::levelgen {

// Decodes UTF-8 into code points (through the text layer); nothing when the
// bytes are not valid UTF-8.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

// Encodes code points as UTF-8.
std::string encodeUtf8(std::u32string_view text);

}  // namespace quillo::levelgen
