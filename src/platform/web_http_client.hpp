#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/http_transport.hpp"

namespace platform {

// HttpTransport over the browser's own requests (emscripten's fetch). The
// browser answers between frames; the answers are kept and handed to their
// callbacks in poll(), like every other transport's.
class WebHttpClient final : public HttpTransport {
 public:
  WebHttpClient();
  ~WebHttpClient() override;
  WebHttpClient(const WebHttpClient&) = delete;
  WebHttpClient& operator=(const WebHttpClient&) = delete;

  HttpRequestId send(HttpRequest request, HttpCallback done) override;
  void cancel(HttpRequestId id) override;
  void poll() override;
  std::size_t pending() const override;
  void deferToPoll(std::function<void()> fn) override;

  struct Flight;

 private:
  HttpRequestId next_id_ = 1;
  std::unordered_map<HttpRequestId, std::shared_ptr<Flight>> flights_;
  std::vector<std::function<void()>> deferred_;
};

}  // namespace platform
