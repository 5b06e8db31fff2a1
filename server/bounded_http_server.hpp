#pragma once

#include <chrono>

#include <httplib.h>

namespace quillo::devserver {

// An HTTP server whose requests each get one time budget, from their first byte
// to their last, where the stock server times each read alone: a client that
// trickles a byte every few seconds would keep its worker for as long as it
// liked, and as many such clients as workers would stall everyone else. A
// request not in by the limit gets 408 and its connection is closed.
//
// Idle time between kept-alive requests does not count (the keep-alive timeout
// bounds it), each request starts a fresh budget, and an answer must be taken by
// the peer within the write timeout.
class BoundedHttpServer : public httplib::Server {
 public:
  explicit BoundedHttpServer(std::chrono::milliseconds request_limit)
      : request_limit_(request_limit) {}

  std::chrono::milliseconds requestLimit() const { return request_limit_; }

 private:
  bool process_and_close_socket(socket_t sock) override;

  std::chrono::milliseconds request_limit_;
};

}  // namespace quillo::devserver
