#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Keeps secrets (passwords, tokens) by name, away from the settings stores and
// out of every log line. The desktop form is a private (0600) file in the data
// folder; tests use the in-memory form.
class SecureStorage {
 public:
  virtual ~SecureStorage() = default;
  // Returns the secret, or nullopt when none is stored under the name.
  virtual std::optional<std::string> get(std::string_view name) = 0;
  // Stores the secret; false (logged without the value) when it cannot be kept.
  virtual bool set(std::string_view name, std::string_view secret) = 0;
  // Forgets the secret; false when the change cannot be written.
  virtual bool remove(std::string_view name) = 0;

  // Returns the desktop storage of a data folder.
  static std::unique_ptr<SecureStorage> forDataDir(const std::filesystem::path& dir);
  static std::unique_ptr<SecureStorage> inMemory();
  static constexpr const char* kFileName = "secrets.json";
};

// Secrets in one private JSON file, rewritten atomically on every change.
class FileSecureStorage final : public SecureStorage {
 public:
  explicit FileSecureStorage(std::filesystem::path file) : file_(std::move(file)) {}
  std::optional<std::string> get(std::string_view name) override;
  bool set(std::string_view name, std::string_view secret) override;
  bool remove(std::string_view name) override;

 private:
  bool load();
  bool store(const std::map<std::string, std::string, std::less<>>& secrets);

  std::filesystem::path file_;
  std::map<std::string, std::string, std::less<>> secrets_;
  bool loaded_ = false;
};

}  // namespace platform
