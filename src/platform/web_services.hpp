#pragma once

#include <cstdint>
#include <vector>

#include "platform/notifications.hpp"
#include "platform/share_service.hpp"
#include "platform/url_opener.hpp"

namespace platform {

// The browser's ways out of the game: a new tab for an address, the Web Share
// sheet for a picture and a text (the clipboard where there is none).
class WebUrlOpener final : public UrlOpener {
 public:
  Result open(std::string_view url) override;
};

class WebShareService final : public ShareService {
 public:
  Result share(const ShareRequest& request) override;
};

// A page has no scheduler that shows a reminder while it is closed, so the web
// has no reminders: nothing is scheduled, and the settings say so.
class WebNotifications final : public Notifications {
 public:
  bool schedule(const Item& item) override;
  void cancel(std::int32_t) override {}
  void cancelAll() override {}
  std::vector<Item> list() const override { return {}; }
};

// True where reminders can be shown (not in a browser).
bool remindersAvailable();

}  // namespace platform
