#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillo::exam {

// The exam's downloaded pictures on disk: one file per picture address, named
// by the MD5 of the address (32 lower-case hex digits, no extension), in a
// folder of its own under the game's cache so that clearing it never touches
// anything else. Files are written whole (temp file and rename), so a file
// that is there was complete when written.
class ImageCache {
 public:
  explicit ImageCache(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // Returns the exam pictures' folder: "exam_images" in the cache folder.
  static std::filesystem::path DefaultFolder();
  // Returns the file name of a picture address.
  static std::string FileName(std::string_view url);

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path PathFor(std::string_view url) const;
  // True when the picture's file is there (a regular file).
  bool Has(std::string_view url) const;
  // Keeps the bytes as the picture's file; an error text when they cannot be written.
  std::optional<std::string> Store(std::string_view url, std::string_view bytes) const;
  // Deletes the picture's file (one that did not load), so it is fetched again.
  void Remove(std::string_view url) const;
  // Deletes every regular file directly in the folder (never following a link
  // or going into a subfolder); returns how many went.
  int Clear() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace quillo::exam
