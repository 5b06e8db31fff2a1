#include "exam/image_cache.hpp"

#include <spdlog/spdlog.h>

#include "platform/atomic_file.hpp"
#include "platform/data_paths.hpp"
#include "platform/md5.hpp"

namespace quillo::exam {

std::filesystem::path ImageCache::DefaultFolder() {
  return platform::DataPaths::cacheDir() / "exam_images";
}

std::string ImageCache::FileName(std::string_view url) {
  return platform::md5Hex(url);
}

std::filesystem::path ImageCache::PathFor(std::string_view url) const {
  return folder_ / FileName(url);
}

// A link, a folder or a failed lookup counts as missing: symlink_status reports on the link
// itself, and an error gives a status that is not a regular file.
bool ImageCache::Has(std::string_view url) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::symlink_status(PathFor(url), ec));
}

std::optional<std::string> ImageCache::Store(std::string_view url, std::string_view bytes) const {
  if (!platform::DataPaths::ensureDir(folder_)) {
    return "cannot make the folder " + folder_.string();
  }
  // What this player looked at is theirs alone, like every other player file.
  return platform::AtomicFile::write(PathFor(url), bytes, platform::AtomicFile::Mode::PlayerData);
}

void ImageCache::Remove(std::string_view url) const {
  std::error_code ec;
  // A file that is already gone is no error: remove returns false and leaves ec clear.
  std::filesystem::remove(PathFor(url), ec);
  if (ec) {
    spdlog::warn("exam: cannot delete the picture {}: {}", PathFor(url).string(), ec.message());
  }
}

int ImageCache::Clear() const {
  int removed = 0;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder_, ec), end;
  if (ec) {
    return 0;  // no folder yet: nothing cached
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      break;
    }
    std::error_code type_ec;
    // symlink_status: a link is not followed, so nothing outside the folder goes.
    if (!std::filesystem::is_regular_file(it->symlink_status(type_ec))) {
      continue;
    }
    std::error_code rm_ec;
    // A file that cannot be deleted is logged and left out of the count, and the loop goes on with
    // the rest.
    if (std::filesystem::remove(it->path(), rm_ec)) {
      ++removed;
    } else if (rm_ec) {
      spdlog::warn("exam: cannot delete {}: {}", it->path().string(), rm_ec.message());
    }
  }
  spdlog::info("exam: picture cache cleared ({} files)", removed);
  return removed;
}

}  // namespace quillo::exam
