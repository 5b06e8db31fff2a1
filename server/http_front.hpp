#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "front_metrics.hpp"
#include "http_answer.hpp"

namespace quillo::devserver {

struct HttpFrontOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  // Threads that multiplex every connection; they never wait on the database.
  int io_threads = 2;
  // Threads that run the route logic, so at most this many store calls at once:
  // sized to the database pool, as more would only queue inside the store.
  int workers = 8;
  // Past this many open connections a new one gets a 503 and is closed.
  int max_connections = 10000;
  // From a request's first byte to its last; past it 408 and the connection closes.
  std::chrono::milliseconds request_limit{10000};
  // A kept-alive connection with no request for this long is closed.
  std::chrono::milliseconds idle_limit{60000};
  // An answer the peer does not take within this is dropped with its connection.
  std::chrono::milliseconds write_limit{10000};
  std::size_t max_body_bytes = 64 * 1024;
  int backlog = 4096;
};

// The event-driven HTTP/1.1 front (Boost.Beast): a slow or idle client costs a
// socket and a timer, never a worker.
class HttpFront {
 public:
  // Answers that need no store (health, metrics, pages from memory) are made on
  // the I/O thread; nullopt hands the request to `handler` on a worker.
  using QuickHandler = std::function<std::optional<HttpAnswer>(const HttpRequest&)>;
  using Handler = std::function<HttpAnswer(const HttpRequest&)>;
  // Told of every answer as it starts out (access log, metrics), with the
  // seconds from the request's last byte.
  using Observer = std::function<void(const HttpRequest&, const HttpAnswer&, double seconds)>;

  HttpFront(HttpFrontOptions options, QuickHandler quick, Handler handler, Observer observer,
            FrontMetrics& metrics);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Opens the listening socket; false with `error` set.
  bool bind(std::string& error);
  // Serves until stop(); blocks. In-flight requests are answered before it returns.
  void run();
  // Stops accepting, closes idle and half-sent requests, lets the rest finish.
  // Safe from any thread.
  void stop();
  bool running() const;
  int port() const;

  int busyWorkers() const;
  int queuedRequests() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace quillo::devserver
