#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/http_transport.hpp"

namespace platform {

// HttpTransport over libcurl's multi interface. Nothing blocks: poll() moves all
// transfers forward and hands finished ones to their callbacks. Only http and
// https are allowed, redirects are followed a few times, bodies are capped.
class CurlHttpClient final : public HttpTransport {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpRequestId send(HttpRequest request, HttpCallback done) override;
  void cancel(HttpRequestId id) override;
  void poll() override;
  std::size_t pending() const override;
  void deferToPoll(std::function<void()> fn) override;

  // Waits up to max_wait_sec for socket activity, then polls (tools and tests
  // that have no frame loop).
  void pollFor(double max_wait_sec);

  // Closes the kept-alive connections when nothing is in flight (the app going to
  // the background, a server about to go away); false when transfers are running.
  bool closeIdleConnections();

 private:
  struct Transfer;
  void finish(std::unique_ptr<Transfer> transfer, HttpResponse response);

  void* multi_ = nullptr;  // CURLM*
  HttpRequestId next_id_ = 1;
  std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> transfers_;
  // Requests that failed before reaching the network; answered on the next poll.
  std::vector<std::pair<HttpRequestId, HttpResponse>> early_failures_;
  std::unordered_map<HttpRequestId, HttpCallback> early_callbacks_;
  std::vector<std::function<void()>> deferred_;
};

}  // namespace platform
