#include "bounded_http_server.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include <netdb.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillo::devserver {

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks whether the server is stopping.
constexpr auto kStopCheck = std::chrono::milliseconds(50);

// The numeric address and port of a socket's peer or own end, as the stock
// server reports them (the admin routes' loopback check reads the address).
void socketAddress(int sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof addr;
  auto* sa = reinterpret_cast<sockaddr*>(&addr);
  if ((peer ? ::getpeername(sock, sa, &len) : ::getsockname(sock, sa, &len)) != 0) {
    return;
  }
  std::array<char, NI_MAXHOST> host{};
  std::array<char, NI_MAXSERV> serv{};
  if (addr.ss_family != AF_INET && addr.ss_family != AF_INET6) {
    return;
  }
  if (::getnameinfo(sa, len, host.data(), host.size(), serv.data(), serv.size(),
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return;
  }
  ip = host.data();
  port = std::atoi(serv.data());
}

// A socket stream whose reads share one deadline per request and whose writes
// share one per answer. Reads go through a buffer: the request parser reads
// its lines a byte at a time.
// Outside the stream: clang cannot default-construct a nested type with member
// initialisers inside std::optional before the enclosing class is complete.
struct PeerAddress {
  std::string ip;
  int port = 0;
};

class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(int sock, const std::atomic<socket_t>& listener, Clock::duration request_limit,
                 Clock::duration write_limit)
      : sock_(sock),
        listener_(listener),
        request_limit_(request_limit),
        write_limit_(write_limit) {}

  // Waits up to `idle` for the next request's first byte. False when the time
  // passes, the server stops or the socket fails.
  bool awaitRequest(Clock::duration idle) {
    if (off_ < len_) {
      return true;  // pipelined behind the last one
    }
    return waitFor(POLLIN, Clock::now() + idle) == Wait::Ready;
  }

  // Starts the budget of a request whose first byte is there.
  void beginRequest() {
    read_deadline_ = Clock::now() + request_limit_;
    write_deadline_.reset();
    wrote_ = false;
  }

  // Whether the request ran past its limit and was cut.
  bool cut() const { return cut_; }

  // Tells the peer of a cut request why, if no answer has begun; best effort.
  void answerCut() {
    if (wrote_) {
      return;
    }
    static constexpr char kAnswer[] =
        "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    [[maybe_unused]] auto sent =
        ::send(sock_, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  bool is_readable() const override {
    return off_ < len_ || (!cut_ && waitFor(POLLIN, read_deadline_) == Wait::Ready);
  }

  bool is_writable() const override {
    if (cut_) {
      return false;
    }
    short revents = 0;
    return waitFor(POLLOUT, write_deadline_.value_or(Clock::now() + write_limit_), &revents) ==
               Wait::Ready &&
           (revents & (POLLERR | POLLHUP)) == 0;
  }

  ssize_t read(char* ptr, size_t size) override {
    if (off_ < len_) {
      const std::size_t n = std::min(size, len_ - off_);
      std::memcpy(ptr, buffer_.data() + off_, n);
      off_ += n;
      return static_cast<ssize_t>(n);
    }
    if (cut_ || size == 0) {
      return cut_ ? -1 : 0;
    }
    // Large reads (bodies) go straight to the caller.
    const bool direct = size >= buffer_.size();
    char* into = direct ? ptr : buffer_.data();
    const std::size_t room = direct ? size : buffer_.size();
    for (;;) {
      const ssize_t n = ::recv(sock_, into, room, MSG_DONTWAIT);
      if (n >= 0) {
        if (direct || n == 0) {
          return n;
        }
        const std::size_t give = std::min(size, static_cast<std::size_t>(n));
        std::memcpy(ptr, buffer_.data(), give);
        off_ = give;
        len_ = static_cast<std::size_t>(n);
        return static_cast<ssize_t>(give);
      }
      if (errno == EINTR) {
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return -1;
      }
      switch (waitFor(POLLIN, read_deadline_)) {
        case Wait::Ready:
          continue;
        case Wait::TimedOut:
          cut_ = true;
          logCut();
          return -1;
        case Wait::Stopped:
        case Wait::Failed:
          return -1;
      }
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (cut_) {
      return -1;  // the connection is dropped; no half answer to a request not read whole
    }
    if (!write_deadline_) {
      write_deadline_ = Clock::now() + write_limit_;
    }
    wrote_ = true;
    for (;;) {
      const ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0) {
        return n;
      }
      if (errno == EINTR) {
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        return -1;
      }
      const Wait w = waitFor(POLLOUT, *write_deadline_);
      if (w == Wait::TimedOut) {
        std::string ip;
        int port = 0;
        get_remote_ip_and_port(ip, port);
        spdlog::warn("devserver: answer to {}:{} dropped: not taken within {} ms", ip, port,
                     std::chrono::duration_cast<std::chrono::milliseconds>(write_limit_).count());
      }
      if (w != Wait::Ready) {
        return -1;
      }
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    if (!remote_) {
      remote_.emplace();
      socketAddress(sock_, true, remote_->ip, remote_->port);
    }
    ip = remote_->ip;
    port = remote_->port;
  }

  void get_local_ip_and_port(std::string& ip, int& port) const override {
    socketAddress(sock_, false, ip, port);
  }

  socket_t socket() const override { return sock_; }

 private:
  enum class Wait { Ready, TimedOut, Stopped, Failed };

  // Polls for the events until the time, in short slices so that a stopping
  // server is noticed.
  Wait waitFor(short events, Clock::time_point until, short* revents = nullptr) const {
    for (;;) {
      if (listener_ == INVALID_SOCKET) {
        return Wait::Stopped;
      }
      const auto now = Clock::now();
      if (now >= until) {
        return Wait::TimedOut;
      }
      const auto slice = std::min<Clock::duration>(until - now, kStopCheck);
      // Rounded up, so the last slice does not spin.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(slice).count();
      pollfd p{sock_, events, 0};
      const int r = ::poll(&p, 1, static_cast<int>(ms));
      if (r > 0) {
        if (revents != nullptr) {
          *revents = p.revents;
        }
        return Wait::Ready;  // errors and hang-ups too: the next call reports them
      }
      if (r < 0 && errno != EINTR) {
        return Wait::Failed;
      }
    }
  }

  void logCut() const {
    std::string ip;
    int port = 0;
    get_remote_ip_and_port(ip, port);
    spdlog::warn("devserver: request from {}:{} cut: not all of it came within {} ms", ip, port,
                 std::chrono::duration_cast<std::chrono::milliseconds>(request_limit_).count());
  }

  int sock_;
  const std::atomic<socket_t>& listener_;
  Clock::duration request_limit_;
  Clock::duration write_limit_;
  Clock::time_point read_deadline_{};
  std::optional<Clock::time_point> write_deadline_;
  bool wrote_ = false;
  bool cut_ = false;
  mutable std::optional<PeerAddress> remote_;
  std::array<char, 4096> buffer_{};
  std::size_t off_ = 0;
  std::size_t len_ = 0;
};

}  // namespace

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
  const auto write_limit =
      std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_);
  DeadlineStream stream(sock, svr_sock_, request_limit_, write_limit);
  bool ok = false;
  for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
    if (!stream.awaitRequest(std::chrono::seconds(keep_alive_timeout_sec_))) {
      break;
    }
    stream.beginRequest();
    bool closed = false;
    ok = process_request(stream, left == 1, closed, nullptr);
    if (stream.cut()) {
      stream.answerCut();
      ok = false;
      break;
    }
    if (!ok || closed) {
      break;
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace quillo::devserver
