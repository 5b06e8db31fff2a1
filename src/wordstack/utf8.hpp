#pragma once

#include <string>
#include <string_view>

namespace quillo::wordstack {

// UTF-8 helpers for word lists and tiles. A tile holds one code point, so the
// generator works on UTF-32 words; files and JSON stay UTF-8.

// Decodes UTF-8; malformed bytes become U+FFFD and set *valid to false.
std::u32string decodeUtf8(std::string_view text, bool* valid = nullptr);
// Encodes code points as UTF-8.
std::string encodeUtf8(std::u32string_view text);
std::string encodeUtf8(char32_t letter);
// Returns the number of code points (the length a word has on the board).
int utf8Length(std::string_view text);
// Removes white space (ASCII and Unicode spaces, a byte-order mark) from both ends.
std::string_view trimText(std::string_view text);

}  // namespace quillo::wordstack
