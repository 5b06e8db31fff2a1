/*
 * Decides whether the device is online by fetching a page and looking for a marker text in a 2xx
 * answer. The result reaches the callback from the transport, also when no request is sent.
 */
#include "online/connectivity_probe.hpp"

#include <random>

#include <spdlog/spdlog.h>

#include "online/online_settings.hpp"

namespace quillo::online {

void ConnectivityProbe::run(platform::HttpTransport& http, const std::string& probe_url,
                            const std::string& marker, std::function<void(bool)> done,
                            const std::function<bool()>& network_reachable) {
  // An empty marker must be refused here, because searching for an empty string succeeds in any
  // body.
  if ((network_reachable && !network_reachable()) || probe_url.empty() || marker.empty()) {
    if (probe_url.empty()) {
      spdlog::warn("online: no connectivity probe page configured");
    }
    http.deferToPoll([done = std::move(done)] {
      if (done) {
        done(false);
      }
    });
    return;
  }
  static std::mt19937 rng{std::random_device{}()};
  int nonce = std::uniform_int_distribution<int>(1000, 2999)(rng);
  platform::HttpRequest request;
  // Extends an existing query instead of starting a second one: "page?x=1" becomes
  // "page?x=1&p=1234".
  request.url = probe_url + (probe_url.find('?') == std::string::npos ? "?p=" : "&p=") +
                std::to_string(nonce);
  request.connect_timeout_sec = settings().connect_timeout_sec;
  request.total_timeout_sec = settings().total_timeout_sec;
  request.max_response_bytes = 256 * 1024;
  // The marker is captured by value, since the caller's string may be gone when the answer comes.
  http.send(std::move(request), [marker, done = std::move(done)](const platform::HttpResponse& r) {
    bool online = r.transportOk() && r.status >= 200 && r.status < 300 &&
                  r.body.find(marker) != std::string::npos;
    if (done) {
      done(online);
    }
  });
}

void ConnectivityProbe::run(platform::HttpTransport& http, std::function<void(bool)> done) {
  run(http, settings().probe_url, settings().probe_marker, std::move(done));
}

}  // namespace quillo::online
