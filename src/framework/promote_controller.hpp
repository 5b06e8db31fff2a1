#pragma once

#include <string>
#include <vector>

namespace quillo {

// The cross-promotion list: other apps of the maker that the game may offer
// in its quit prompt ("QuitDialog" entries) or in a pop-up ("PopupDialog").
// It is kept as a JSON array under the plain settings key "promotes", each
// entry {"type", "name", "package", "picture"}; nothing in this build fills it,
// so the intro's back key quits straight away. A damaged list reads as empty.
class PromoteController {
 public:
  static constexpr const char* kKey = "promotes";

  struct Entry {
    std::string type;
    std::string name;
    std::string package;
    std::string picture;
  };

  static std::vector<Entry> Entries();
  // True when the list holds an entry of the type.
  static bool HasEntry(const std::string& type);
};

}  // namespace quillo
