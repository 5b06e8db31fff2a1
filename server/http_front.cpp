#include "http_front.hpp"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <spdlog/spdlog.h>

#include "gzip_body.hpp"

namespace quillo::devserver {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using FrontClock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kHeaderLimit = 16 * 1024;
// How long a closing connection waits for the peer to take its last answer.
constexpr auto kLingerLimit = std::chrono::seconds(2);

std::string cannedAnswer(int status, std::string_view reason, std::string_view text) {
  return "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
         "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
         std::to_string(text.size()) + "\r\nConnection: close\r\n" +
         (status == 503 ? "Retry-After: 1\r\n" : "") + "\r\n" + std::string(text);
}

}  // namespace

class FrontSession;

struct HttpFront::Impl {
  HttpFrontOptions options;
  QuickHandler quick;
  Handler handler;
  Observer observer;
  FrontMetrics& metrics;
  // Before the io_context: handlers it destroys may still end sessions, which
  // take themselves out of this list.
  std::mutex sessions_mutex;
  std::unordered_map<FrontSession*, std::weak_ptr<FrontSession>> sessions;
  asio::io_context ioc;
  tcp::acceptor acceptor;
  asio::steady_timer accept_retry;
  asio::steady_timer stop_poll;
  std::unique_ptr<asio::thread_pool> pool;
  std::atomic<bool> stopping{false};
  std::atomic<bool> running{false};
  std::atomic<int> busy{0};
  std::atomic<int> queued{0};
  int port = 0;
  FrontClock::time_point last_refusal_log{};

  Impl(HttpFrontOptions o, QuickHandler q, Handler h, Observer obs, FrontMetrics& m)
      : options(std::move(o)),
        quick(std::move(q)),
        handler(std::move(h)),
        observer(std::move(obs)),
        metrics(m),
        ioc(std::max(1, options.io_threads)),
        acceptor(asio::make_strand(ioc)),
        accept_retry(acceptor.get_executor()),
        stop_poll(acceptor.get_executor()) {}

  void accept();
  void refuse(tcp::socket socket);
  void beginStop();
  void pollStop(FrontClock::time_point deadline);
};

// One client connection. Its handlers run on its own strand, so it needs no lock.
class FrontSession : public std::enable_shared_from_this<FrontSession> {
 public:
  FrontSession(HttpFront::Impl& front, tcp::socket socket)
      : front_(front), socket_(std::move(socket)), timer_(socket_.get_executor()) {}

  ~FrontSession() {
    front_.metrics.connectionClosed();
    std::lock_guard lock(front_.sessions_mutex);
    front_.sessions.erase(this);
  }

  asio::any_io_executor executor() { return socket_.get_executor(); }

  void start() {
    beast::error_code ec;
    auto peer = socket_.remote_endpoint(ec);
    if (!ec) {
      auto address = peer.address();
      if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = address.to_v6().to_v4();
      }
      remote_ = address.to_string();
    }
    socket_.set_option(tcp::no_delay(true), ec);
    awaitRequest();
  }

  // From stop(): a connection waiting for or reading a request goes now; one
  // whose answer is being made closes once it is sent.
  void onStop() {
    if (state_ == State::Idle || state_ == State::Reading) {
      disarm();
      beast::error_code ec;
      socket_.cancel(ec);
    }
  }

 private:
  enum class State { Idle, Reading, Working, Writing, Closing };

  // Runs `on_expiry` on the strand unless disarmed or re-armed first.
  template <class F>
  void arm(FrontClock::duration after, F on_expiry) {
    const auto gen = ++timer_gen_;
    timer_.expires_after(after);
    timer_.async_wait([self = shared_from_this(), gen, on_expiry](beast::error_code ec) {
      if (!ec && gen == self->timer_gen_) {
        on_expiry(*self);
      }
    });
  }
  void disarm() {
    ++timer_gen_;
    timer_.cancel();
  }
  void cancelSocket() {
    beast::error_code ec;
    socket_.cancel(ec);
  }

  void awaitRequest() {
    if (front_.stopping) {
      return close();
    }
    if (buffer_.size() > 0) {
      return readRequest();  // pipelined behind the last one
    }
    state_ = State::Idle;
    arm(front_.options.idle_limit, [](FrontSession& s) { s.cancelSocket(); });
    socket_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->disarm();
                              if (ec || n == 0) {
                                return self->close();
                              }
                              self->buffer_.commit(n);
                              self->readRequest();
                            });
  }

  void readRequest() {
    state_ = State::Reading;
    cut_ = false;
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(front_.options.max_body_bytes);
    arm(front_.options.request_limit, [](FrontSession& s) {
      s.cut_ = true;
      s.cancelSocket();
    });
    bhttp::async_read_header(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
  }

  void onHeader(beast::error_code ec) {
    if (ec) {
      return onRead(ec);
    }
    auto& head = parser_->get();
    if (auto length = parser_->content_length();
        length && *length > front_.options.max_body_bytes) {
      return onRead(bhttp::error::body_limit);
    }
    if (parser_->is_done()) {
      return onRead({});
    }
    // libcurl waits for this before it sends a body over 1 KB.
    if (beast::iequals(head[bhttp::field::expect], "100-continue")) {
      static const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::async_write(socket_, asio::buffer(kContinue),
                        [self = shared_from_this()](beast::error_code wec, std::size_t) {
                          if (wec) {
                            return self->onRead(wec);
                          }
                          self->readBody();
                        });
      return;
    }
    readBody();
  }

  void readBody() {
    bhttp::async_read(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
  }

  void onRead(beast::error_code ec) {
    disarm();
    if (cut_) {
      front_.metrics.requestCut();
      spdlog::warn("devserver: request from {} cut: not all of it came within {} ms", remote_,
                   front_.options.request_limit.count());
      return closeWith(cannedAnswer(408, "Request Timeout", "request not sent in time\n"));
    }
    if (front_.stopping && ec) {
      return close();
    }
    if (ec == bhttp::error::body_limit) {
      request_ = requestFromHead();
      request_.body_too_large = true;
      keep_alive_ = false;
      return dispatch();
    }
    if (ec) {
      if (ec == bhttp::error::end_of_stream || ec == asio::error::eof ||
          ec == asio::error::connection_reset || ec == asio::error::operation_aborted) {
        return close();
      }
      return closeWith(cannedAnswer(400, "Bad Request", "malformed request\n"));
    }
    request_ = requestFromHead();
    request_.body = std::move(parser_->get().body());
    keep_alive_ = parser_->get().keep_alive();
    dispatch();
  }

  HttpRequest requestFromHead() {
    const auto& head = parser_->get();
    HttpRequest r;
    r.method = std::string(head.method_string());
    const std::string_view target(head.target().data(), head.target().size());
    const auto q = target.find('?');
    r.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) {
      r.query = std::string(target.substr(q + 1));
    }
    for (const auto& field : head) {
      r.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    r.remote_addr = remote_;
    return r;
  }

  void dispatch() {
    started_ = FrontClock::now();
    if (front_.quick) {
      if (auto answer = front_.quick(request_)) {
        return finish(std::move(*answer));
      }
    }
    state_ = State::Working;
    ++front_.queued;
    asio::post(*front_.pool, [self = shared_from_this()] {
      --self->front_.queued;
      ++self->front_.busy;
      HttpAnswer answer;
      try {
        answer = self->front_.handler(self->request_);
      } catch (const std::exception& e) {
        spdlog::error("devserver: {} {} failed: {}", self->request_.method, self->request_.path,
                      e.what());
        answer = HttpAnswer{500, "text/plain; charset=utf-8", "server error\n", {}, 0, {}};
      }
      --self->front_.busy;
      asio::post(self->socket_.get_executor(),
                 [self, answer = std::move(answer)]() mutable { self->finish(std::move(answer)); });
    });
  }

  void finish(HttpAnswer answer) {
    if (answer.delay_ms > 0) {
      state_ = State::Working;
      const int delay = answer.delay_ms;
      answer.delay_ms = 0;
      const auto gen = ++timer_gen_;
      timer_.expires_after(std::chrono::milliseconds(delay));
      timer_.async_wait(
          [self = shared_from_this(), gen, answer = std::move(answer)](beast::error_code) mutable {
            if (gen == self->timer_gen_) {
              self->write(std::move(answer));
            }
          });
      return;
    }
    write(std::move(answer));
  }

  void write(HttpAnswer answer) {
    state_ = State::Writing;
    auto res = std::make_shared<bhttp::response<bhttp::string_body>>();
    res->version(11);
    res->result(static_cast<unsigned>(answer.status));
    if (!answer.content_type.empty()) {
      res->set(bhttp::field::content_type, answer.content_type);
    }
    for (const auto& [name, value] : answer.headers) {
      res->insert(name, value);
    }
    std::string body = std::move(answer.body);
    if (body.size() >= kGzipMinBytes && compressibleType(answer.content_type) &&
        acceptsGzip(request_.header("Accept-Encoding"))) {
      if (auto packed = gzipBody(body)) {
        body = std::move(*packed);
        res->set(bhttp::field::content_encoding, "gzip");
        res->insert(bhttp::field::vary, "Accept-Encoding");
      }
    }
    const bool keep = keep_alive_ && !front_.stopping;
    res->keep_alive(keep);
    const std::size_t size = body.size();
    const bool no_body = answer.status == 204 || answer.status == 304 || answer.status < 200;
    if (request_.method == "HEAD") {
      res->content_length(size);
    } else if (!no_body) {
      res->body() = std::move(body);
      res->prepare_payload();
    }
    answer.body.clear();
    answer_ = std::move(answer);
    // Logged before it goes out: once a client has its answer, nothing of this
    // request may still be running (a test tearing down its log sinks, say).
    observe();
    arm(front_.options.write_limit, [](FrontSession& s) { s.cancelSocket(); });
    bhttp::async_write(socket_, *res,
                       [self = shared_from_this(), res, keep](beast::error_code ec, std::size_t) {
                         self->disarm();
                         if (ec) {
                           return self->close();
                         }
                         if (!keep) {
                           return self->lingerClose();
                         }
                         self->awaitRequest();
                       });
  }

  void observe() {
    if (front_.observer) {
      front_.observer(request_, answer_,
                      std::chrono::duration<double>(FrontClock::now() - started_).count());
    }
  }

  // Sends a last plain answer, then closes.
  void closeWith(std::string text) {
    state_ = State::Writing;
    auto bytes = std::make_shared<std::string>(std::move(text));
    arm(front_.options.write_limit, [](FrontSession& s) { s.cancelSocket(); });
    asio::async_write(socket_, asio::buffer(*bytes),
                      [self = shared_from_this(), bytes](beast::error_code ec, std::size_t) {
                        self->disarm();
                        if (ec) {
                          return self->close();
                        }
                        self->lingerClose();
                      });
  }

  // Half-closes and reads what the peer still sends until it closes too: closing
  // with unread bytes would reset the connection and could lose the last answer.
  void lingerClose() {
    state_ = State::Closing;
    beast::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    arm(kLingerLimit, [](FrontSession& s) { s.cancelSocket(); });
    drain();
  }
  void drain() {
    socket_.async_read_some(asio::buffer(scratch_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) {
                                self->disarm();
                                return self->close();
                              }
                              self->drain();
                            });
  }

  void close() {
    state_ = State::Closing;
    disarm();
    beast::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
  }

  HttpFront::Impl& front_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  std::uint64_t timer_gen_ = 0;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  State state_ = State::Idle;
  bool cut_ = false;
  bool keep_alive_ = true;
  HttpRequest request_;
  HttpAnswer answer_;
  FrontClock::time_point started_{};
  std::string remote_;
  std::array<char, 4096> scratch_{};
};

void HttpFront::Impl::accept() {
  acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
    if (stopping) {
      return;
    }
    if (ec) {
      if (ec == asio::error::operation_aborted) {
        return;
      }
      // Out of descriptors, most likely: give closing connections a moment.
      spdlog::warn("devserver: cannot accept a connection: {}", ec.message());
      accept_retry.expires_after(std::chrono::milliseconds(50));
      accept_retry.async_wait([this](beast::error_code) { accept(); });
      return;
    }
    if (metrics.openConnections() >= options.max_connections) {
      refuse(std::move(socket));
    } else {
      metrics.connectionOpened();
      auto session = std::make_shared<FrontSession>(*this, std::move(socket));
      {
        std::lock_guard lock(sessions_mutex);
        sessions.emplace(session.get(), session);
      }
      asio::dispatch(session->executor(), [session] { session->start(); });
    }
    accept();
  });
}

void HttpFront::Impl::refuse(tcp::socket socket) {
  metrics.connectionRefused();
  const auto now = FrontClock::now();
  if (now - last_refusal_log > std::chrono::seconds(1)) {
    last_refusal_log = now;
    spdlog::warn("devserver: {} connections open; refusing more with 503", options.max_connections);
  }
  static const std::string kBusy = cannedAnswer(503, "Service Unavailable", "server busy\n");
  auto s = std::make_shared<tcp::socket>(std::move(socket));
  asio::async_write(*s, asio::buffer(kBusy), [s](beast::error_code, std::size_t) {
    beast::error_code ec;
    s->shutdown(tcp::socket::shutdown_send, ec);
    s->close(ec);
  });
}

void HttpFront::Impl::beginStop() {
  beast::error_code ec;
  acceptor.close(ec);
  accept_retry.cancel();
  std::vector<std::shared_ptr<FrontSession>> open;
  {
    std::lock_guard lock(sessions_mutex);
    for (auto& [ptr, weak] : sessions) {
      if (auto s = weak.lock()) {
        open.push_back(std::move(s));
      }
    }
  }
  for (auto& s : open) {
    asio::post(s->executor(), [s] { s->onStop(); });
  }
  // In-flight answers get up to the write limit to go out; then everything stops.
  pollStop(FrontClock::now() + options.write_limit);
}

void HttpFront::Impl::pollStop(FrontClock::time_point deadline) {
  if (metrics.openConnections() <= 0 || FrontClock::now() > deadline) {
    ioc.stop();
    return;
  }
  stop_poll.expires_after(std::chrono::milliseconds(20));
  stop_poll.async_wait([this, deadline](beast::error_code) { pollStop(deadline); });
}

HttpFront::HttpFront(HttpFrontOptions options, QuickHandler quick, Handler handler,
                     Observer observer, FrontMetrics& metrics)
    : impl_(std::make_shared<Impl>(std::move(options), std::move(quick), std::move(handler),
                                   std::move(observer), metrics)) {}

HttpFront::~HttpFront() {
  stop();
}

bool HttpFront::bind(std::string& error) {
  Impl& f = *impl_;
  beast::error_code ec;
  auto address = asio::ip::make_address(f.options.host, ec);
  if (ec) {
    tcp::resolver resolver(f.ioc);
    auto found = resolver.resolve(f.options.host, "", ec);
    if (ec || found.empty()) {
      error = "cannot resolve " + f.options.host;
      return false;
    }
    address = found.begin()->endpoint().address();
  }
  tcp::endpoint endpoint(address, static_cast<unsigned short>(std::max(0, f.options.port)));
  f.acceptor.open(endpoint.protocol(), ec);
  if (!ec) {
    f.acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    f.acceptor.bind(endpoint, ec);
  }
  if (!ec) {
    f.acceptor.listen(f.options.backlog, ec);
  }
  if (ec) {
    error = ec.message();
    return false;
  }
  f.port = f.acceptor.local_endpoint().port();
  return true;
}

void HttpFront::run() {
  Impl& f = *impl_;
  if (!f.acceptor.is_open() || f.stopping) {
    return;
  }
  f.pool =
      std::make_unique<asio::thread_pool>(static_cast<std::size_t>(std::max(1, f.options.workers)));
  asio::post(f.acceptor.get_executor(), [&f] { f.accept(); });
  f.running = true;
  std::vector<std::thread> threads;
  for (int i = 1; i < f.options.io_threads; ++i) {
    threads.emplace_back([&f] { f.ioc.run(); });
  }
  f.ioc.run();
  for (auto& t : threads) {
    t.join();
  }
  f.pool->join();
  f.running = false;
}

void HttpFront::stop() {
  Impl& f = *impl_;
  if (f.stopping.exchange(true)) {
    return;
  }
  if (!f.running) {
    beast::error_code ec;
    f.acceptor.close(ec);
    return;
  }
  asio::post(f.acceptor.get_executor(), [&f] { f.beginStop(); });
}

bool HttpFront::running() const {
  return impl_->running;
}
int HttpFront::port() const {
  return impl_->port;
}
int HttpFront::busyWorkers() const {
  return impl_->busy;
}
int HttpFront::queuedRequests() const {
  return impl_->queued;
}

}  // namespace quillo::devserver
