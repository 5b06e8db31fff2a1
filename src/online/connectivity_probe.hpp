#pragma once

#include <functional>
#include <string>

#include "platform/http_transport.hpp"

namespace quillo::online {

// Checks that the internet is really there: fetches the probe page (with a random
// "?p=" against caches) and succeeds only when the answer carries the page's
// marker text, so a captive portal or an error page counts as offline.
class ConnectivityProbe {
 public:
  // `network_reachable` reports whether the device has any network at all;
  // without one the probe fails at once (still answered from a later poll).
  static void run(platform::HttpTransport& http, const std::string& probe_url,
                  const std::string& marker, std::function<void(bool online)> done,
                  const std::function<bool()>& network_reachable = nullptr);
  // The same with the configured probe page and marker.
  static void run(platform::HttpTransport& http, std::function<void(bool online)> done);
};

}  // namespace quillo::online
