/*
 * Stores named secrets either in a map that dies with its object or in a JSON file mirrored in
 * memory. The file variant loads on first use, and each operation goes through load() first. A
 * change is made on a copy, written out, and only then taken over in memory.
 */
#include "platform/secure_storage.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include "platform/atomic_file.hpp"
#include "platform/data_paths.hpp"

namespace platform {
namespace {

class MemorySecureStorage final : public SecureStorage {
 public:
  std::optional<std::string> get(std::string_view name) override {
    auto it = secrets_.find(name);
    return it == secrets_.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  bool set(std::string_view name, std::string_view secret) override {
    secrets_.insert_or_assign(std::string(name), std::string(secret));
    return true;
  }
  bool remove(std::string_view name) override {
    auto it = secrets_.find(name);
    if (it != secrets_.end()) {
      secrets_.erase(it);
    }
    return true;
  }

 private:
  // std::less<> lets find() take a string_view without building a string.
  std::map<std::string, std::string, std::less<>> secrets_;
};

}  // namespace

std::unique_ptr<SecureStorage> SecureStorage::forDataDir(const std::filesystem::path& dir) {
  return std::make_unique<FileSecureStorage>(dir / kFileName);
}

std::unique_ptr<SecureStorage> SecureStorage::inMemory() {
  return std::make_unique<MemorySecureStorage>();
}

// A damaged file returns false and leaves loaded_ unset, so the next call tries again. Since set()
// and remove() stop on false, they cannot overwrite that file.
bool FileSecureStorage::load() {
  if (loaded_) {
    return true;
  }
  auto text = AtomicFile::read(file_);
  if (!text) {
    // No file yet: nothing stored.
    loaded_ = true;
    return true;
  }
  // Parse without exceptions; never echo the content.
  nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
  // With exceptions off, broken text parses to a discarded value, which is not an object. The same
  // check also turns away valid JSON of another kind, such as an array.
  if (!doc.is_object()) {
    spdlog::error("platform: the secret store {} is damaged; it is left as it is", file_.string());
    return false;
  }
  for (const auto& [name, value] : doc.items()) {
    // Entries that are not text are skipped, so the next store() writes the file without them.
    if (value.is_string()) {
      secrets_.emplace(name, value.get<std::string>());
    }
  }
  // A file made by hand with wider permissions is narrowed.
  ::chmod(file_.c_str(), 0600);
  loaded_ = true;
  return true;
}

bool FileSecureStorage::store(const std::map<std::string, std::string, std::less<>>& secrets) {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [name, value] : secrets) {
    doc[name] = value;
  }
  // A bare file name has no parent folder to create.
  if (!file_.parent_path().empty() && !DataPaths::ensureDir(file_.parent_path())) {
    return false;
  }
  if (auto error = AtomicFile::write(file_, doc.dump(), AtomicFile::Mode::Private)) {
    spdlog::error("platform: cannot write the secret store: {}", *error);
    return false;
  }
  return true;
}

std::optional<std::string> FileSecureStorage::get(std::string_view name) {
  if (!load()) {
    return std::nullopt;
  }
  auto it = secrets_.find(name);
  return it == secrets_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool FileSecureStorage::set(std::string_view name, std::string_view secret) {
  if (!load()) {
    spdlog::error("platform: the secret {} was not stored", name);
    return false;
  }
  // If the write fails, secrets_ still holds what it held before the call.
  auto next = secrets_;
  next.insert_or_assign(std::string(name), std::string(secret));
  if (!store(next)) {
    spdlog::error("platform: the secret {} was not stored", name);
    return false;
  }
  secrets_ = std::move(next);
  return true;
}

bool FileSecureStorage::remove(std::string_view name) {
  if (!load()) {
    return false;
  }
  auto it = secrets_.find(name);
  // Removing an absent name counts as success and does not rewrite the file.
  if (it == secrets_.end()) {
    return true;
  }
  auto next = secrets_;
  next.erase(std::string(name));
  if (!store(next)) {
    return false;
  }
  secrets_ = std::move(next);
  return true;
}

}  // namespace platform
