#pragma once

#include <string>
#include <string_view>

namespace quillo::devserver {

// One spelling for a Persian word typed on any keyboard: Arabic yeh (ي) and
// alef maksura (ى) become Persian yeh (ی), Arabic kaf (ك) Persian kaf (ک),
// tatweel (ـ) goes, and so do zero-width non-joiners at either end. Anything
// else, invalid UTF-8 included, is left for the caller to judge.
std::string foldPersianSpelling(std::string_view word);

}  // namespace quillo::devserver
