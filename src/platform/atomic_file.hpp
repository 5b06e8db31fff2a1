#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whole-file reads and crash-safe whole-file writes. A write goes to a temporary
// file beside the target, is flushed to the disk and then renamed over the
// target, so a reader sees either the old file or the new one, never a mix.
class AtomicFile {
 public:
  // Permission bits of a new file: private files (keys, secrets) use 0600.
  // Normal: the data is flushed before the rename. Private: the rename is
  // flushed too (keys, secrets). BackedUp: no flush at all, for a file whose
  // every write is already durable elsewhere (the save file and its settings
  // backup): a power cut can then leave it old or torn, never lost.
  enum class Mode { Normal, Private, BackedUp };

  // Writes bytes to path atomically; returns an error text on failure (the old file stays).
  static std::optional<std::string> write(const std::filesystem::path& path, std::string_view bytes,
                                          Mode mode = Mode::Normal);

  // Returns the whole file, or nullopt when it does not exist or cannot be read.
  static std::optional<std::string> read(const std::filesystem::path& path);
};

}  // namespace platform
