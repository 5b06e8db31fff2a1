#include "platform/notifications.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "platform/atomic_file.hpp"
#include "platform/data_paths.hpp"
#ifdef __EMSCRIPTEN__
#include "platform/web_services.hpp"
#endif

namespace platform {
namespace {

std::unique_ptr<Notifications>& installedNotifications() {
  static std::unique_ptr<Notifications> service;
  return service;
}

// Stable, so reminders due at the same moment keep their order.
void sortByTime(std::vector<Notifications::Item>& items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.fire_at_utc < b.fire_at_utc; });
}

}  // namespace

Notifications& Notifications::shared() {
  auto& s = installedNotifications();
  if (!s) {
#ifdef __EMSCRIPTEN__
    s = std::make_unique<WebNotifications>();
#else
    s = std::make_unique<DesktopNotifications>(DataPaths::dataDir());
#endif
  }
  return *s;
}

// Destroys the previous service, so references obtained earlier from shared() must no longer be
// used.
void Notifications::install(std::unique_ptr<Notifications> service) {
  installedNotifications() = std::move(service);
}

DesktopNotifications::DesktopNotifications(std::filesystem::path data_dir)
    : file_(std::move(data_dir) / kFileName) {}

// Never fails towards the caller: an unreadable file gives an empty list. One entry with a missing
// or mistyped field rejects the whole file, including the entries already parsed.
std::vector<Notifications::Item> DesktopNotifications::read() const {
  std::vector<Item> items;
  auto text = AtomicFile::read(file_);
  if (!text) {
    return items;
  }
  try {
    auto json = nlohmann::json::parse(*text);
    for (const auto& e : json.at("notifications")) {
      Item it;
      it.id = e.at("id").get<std::int32_t>();
      it.title = e.at("title").get<std::string>();
      it.body = e.at("body").get<std::string>();
      it.fire_at_utc = e.at("fire_at_utc").get<double>();
      items.push_back(std::move(it));
    }
  } catch (const std::exception& e) {
    // Reminders are a convenience: start over, but keep the bad file to look at.
    spdlog::warn("notifications: {} is damaged ({}); starting with none", file_.string(), e.what());
    // With an error code the rename cannot throw out of the handler.
    std::error_code ec;
    std::filesystem::rename(file_, file_.string() + ".bad", ec);
    items.clear();
  }
  return items;
}

bool DesktopNotifications::write(const std::vector<Item>& items) const {
  nlohmann::json list = nlohmann::json::array();
  for (const Item& it : items) {
    list.push_back(
        {{"id", it.id}, {"title", it.title}, {"body", it.body}, {"fire_at_utc", it.fire_at_utc}});
  }
  nlohmann::json doc = {{"notifications", list}};
  // The result is not needed here: without the folder the write below fails and reports it.
  DataPaths::ensureDir(file_.parent_path());
  if (auto err = AtomicFile::write(file_, doc.dump(1), AtomicFile::Mode::PlayerData)) {
    spdlog::warn("notifications: cannot write {}: {}", file_.string(), *err);
    return false;
  }
  return true;
}

bool DesktopNotifications::schedule(const Item& item) {
  auto items = read();
  // Removing before adding keeps ids unique: scheduling id 7 twice leaves only the second.
  std::erase_if(items, [&](const Item& it) { return it.id == item.id; });
  items.push_back(item);
  sortByTime(items);
  return write(items);
}

void DesktopNotifications::cancel(std::int32_t id) {
  auto items = read();
  auto before = items.size();
  std::erase_if(items, [&](const Item& it) { return it.id == id; });
  // An unknown id leaves the file untouched.
  if (items.size() != before) {
    write(items);
  }
}

void DesktopNotifications::cancelAll() {
  if (!read().empty()) {
    write({});
  }
}

std::vector<Notifications::Item> DesktopNotifications::list() const {
  auto items = read();
  sortByTime(items);
  return items;
}

}  // namespace platform
