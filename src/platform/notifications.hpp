#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The device's local-notification service: reminders handed to the system to
// show at a time when the game may not be running. The game only schedules and
// cancels; the service shows them. One process-wide service is installed; the
// desktop one is used until something else is installed (tests install a fake).
class Notifications {
 public:
  struct Item {
    std::int32_t id = 0;
    std::string title;
    std::string body;
    // When it is shown: seconds since 1970-01-01 00:00 UTC.
    double fire_at_utc = 0.0;
  };

  virtual ~Notifications() = default;

  // Schedules a reminder; a second one with the same id replaces the first.
  virtual bool schedule(const Item& item) = 0;
  virtual void cancel(std::int32_t id) = 0;
  virtual void cancelAll() = 0;
  // Returns what is scheduled, soonest first.
  virtual std::vector<Item> list() const = 0;

  // Returns the installed service (the desktop one on the data folder by default).
  static Notifications& shared();
  // Installs a service; null goes back to the default.
  static void install(std::unique_ptr<Notifications> service);
};

// The desktop service: reminders kept as a JSON file in the data folder,
// rewritten atomically on every change, so a crash never leaves half a list.
// A damaged file is logged and read as empty (and kept aside), never fatal.
class DesktopNotifications final : public Notifications {
 public:
  static constexpr const char* kFileName = "notifications.json";

  explicit DesktopNotifications(std::filesystem::path data_dir);

  bool schedule(const Item& item) override;
  void cancel(std::int32_t id) override;
  void cancelAll() override;
  std::vector<Item> list() const override;

  const std::filesystem::path& file() const { return file_; }

 private:
  std::vector<Item> read() const;
  bool write(const std::vector<Item>& items) const;

  std::filesystem::path file_;
};

}  // namespace platform
