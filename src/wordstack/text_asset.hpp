#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillo::wordstack {

// A text resource of the mode (a level file, the extra-words list): its name,
// used in log lines, and where its text comes from — a file, or text already in
// memory. A default-constructed asset has neither and reads as absent.
struct TextAsset {
  std::string name;
  std::filesystem::path path;
  std::optional<std::string> text;

  // Makes an asset for a file, named after the file without its extension.
  static TextAsset fromFile(const std::filesystem::path& file);
  // Makes an asset whose text is given.
  static TextAsset fromText(std::string name, std::string text);

  // Returns the text, or nothing when the asset is absent or cannot be read
  // (a file that cannot be read is logged with the reader's tag).
  std::optional<std::string> read(const char* log_tag) const;
};

}  // namespace quillo::wordstack
