#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One outgoing web request. Timeouts are per request so that callers (and tests)
// can choose them; the defaults are the game's network limits.
struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double connect_timeout_sec = 5.0;
  double total_timeout_sec = 15.0;
  std::size_t max_response_bytes = 16u * 1024u * 1024u;
};

// What came back. `error` is empty when an HTTP answer arrived (whatever its
// status); otherwise it says why there is none (timeout, refused, too large...).
struct HttpResponse {
  long status = 0;
  std::string body;
  std::string error;
  bool timed_out = false;

  bool transportOk() const { return error.empty(); }
};

using HttpCallback = std::function<void(const HttpResponse&)>;
using HttpRequestId = std::uint64_t;

// The game's way to talk to web servers. Requests are sent at once and answered
// later: callbacks only ever run inside poll(), on the thread that polls (the main
// thread in the game), never inside send(). Every request gets exactly one answer
// unless it is cancelled first.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Starts a request; `done` runs later from poll().
  virtual HttpRequestId send(HttpRequest request, HttpCallback done) = 0;
  // Drops a request; its callback will not run.
  virtual void cancel(HttpRequestId id) = 0;
  // Advances transfers and runs the callbacks of those that finished.
  virtual void poll() = 0;
  // Returns how many requests are waiting for an answer.
  virtual std::size_t pending() const = 0;
  // Runs fn at the start of the next poll(), for answers known without a request
  // (they must still arrive later, like every other answer).
  virtual void deferToPoll(std::function<void()> fn) = 0;
};

// The process-wide transport the game uses (a libcurl client unless replaced).
HttpTransport& defaultHttp();
// Replaces the process-wide transport (tests, tools); nullptr restores the libcurl one.
void setDefaultHttp(std::shared_ptr<HttpTransport> transport);
// Polls the process-wide transport; the app loop calls this once per frame.
void pollHttp();

}  // namespace platform
