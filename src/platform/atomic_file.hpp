#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// Whole-file reads and crash-safe whole-file writes. A write goes to a temporary
// file beside the target, is flushed to the disk and then renamed over the
// target, so a reader sees either the old file or the new one, never a mix.
class AtomicFile {
 public:
  // Permission bits and durability: Normal 0644, flushed before the rename;
  // PlayerData 0600 (the player's own files), flushed before the rename;
  // Private 0600 with the rename made durable too (keys, secrets); BackedUp
  // 0600 with no flush at all, for a file whose every write is already durable
  // elsewhere (the save file and its settings backup): a power cut can then
  // leave it old or torn, never lost.
  enum class Mode { Normal, PlayerData, Private, BackedUp };

  // Writes bytes to path atomically; returns an error text on failure (the old file stays).
  static std::optional<std::string> write(const std::filesystem::path& path, std::string_view bytes,
                                          Mode mode = Mode::Normal);

  // Why a read gave no bytes: the file is not there, or it is there but cannot
  // be read (a directory in its place, an I/O error, no permission).
  struct ReadError {
    bool missing = false;
    std::string text;
  };
  // Returns the whole file or why it cannot be had; never throws.
  static std::variant<std::string, ReadError> load(const std::filesystem::path& path);
  // Returns the whole file, or nullopt when it does not exist or cannot be read
  // (the second is logged).
  static std::optional<std::string> read(const std::filesystem::path& path);

  // Counts the files written since start-up, so a mirror of the folder (the
  // browser's IndexedDB) knows when it is behind.
  static std::uint64_t writtenFiles() { return written_files_; }

 private:
  static inline std::uint64_t written_files_ = 0;
};

}  // namespace platform
