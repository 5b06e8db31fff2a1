#pragma once

#include <optional>
#include <string>

namespace quillo::levelgen {

// Faults a gloss can be caught with by rule: its main sense (before any «؛»)
// repeats its own word, or the word with an ending (خشم «خشمگینی»، کشو «کشوی
// میز»), or it says «وارونه» (upside down) where it means the opposite («ضدِ»). Returns what is
// wrong, or nothing for a gloss no rule finds fault with. `word` is the written form, as the tier
// list spells it.
std::optional<std::string> glossFault(const std::u32string& word, const std::string& gloss);

}  // namespace quillo::levelgen
