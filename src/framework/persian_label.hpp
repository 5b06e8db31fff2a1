#pragma once

#include <string_view>

namespace engine {
class Text;
}

namespace quillo {

// Puts logical Persian text into a text element: the display fix and shaping,
// and, when the element wraps, lines broken in reading order to its width.
// The element keeps the logical text for labels and tests.
void setPersianText(engine::Text& text, std::string_view logical);

}  // namespace quillo
