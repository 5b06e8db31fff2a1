// Clients that send their requests a trickle at a time are cut at the request
// time limit, and everyone else is still served.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "dev_server.hpp"
#include "support/devserver_fixture.hpp"
#include "support/log_capture.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A plain TCP connection to the server on loopback.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawConnection() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return connected_; }
  bool send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Whether the server has answered or closed, waiting up to `wait`.
  bool answered(std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
  }
  // What the server sent until it closed, or until `limit` passed.
  std::string readAll(std::chrono::seconds limit) {
    std::string out;
    const auto end = Clock::now() + limit;
    char buf[4096];
    while (Clock::now() < end && answered(100ms)) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        break;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // What the server sent until `text` came, it closed, or `limit` passed.
  std::string readUntil(std::string_view text, std::chrono::seconds limit) {
    std::string out;
    const auto end = Clock::now() + limit;
    char buf[4096];
    while (Clock::now() < end && out.find(text) == std::string::npos) {
      if (!answered(100ms)) {
        continue;
      }
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        break;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // One answer with a Content-Length body, on a connection kept alive.
  std::string readAnswer(std::chrono::seconds limit) {
    std::string out;
    const auto end = Clock::now() + limit;
    char buf[4096];
    while (Clock::now() < end) {
      const auto head_end = out.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        const auto at = out.find("Content-Length: ");
        const std::size_t length =
            at == std::string::npos ? 0 : std::stoul(out.substr(at + 16, 12));
        if (out.size() >= head_end + 4 + length) {
          return out;
        }
      }
      if (!answered(100ms)) {
        continue;
      }
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        break;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// Sends `head` at once, then `trickle` a byte every `gap` until the server
// answers or closes (or `give_up` passes). Returns the seconds from the first
// byte to that, and what the server sent.
struct TrickleResult {
  double seconds = 0;
  std::string answer;
  bool connected = false;
};
TrickleResult trickle(int port, const std::string& head, const std::string& trickle,
                      std::chrono::milliseconds gap, std::chrono::seconds give_up) {
  TrickleResult r;
  RawConnection c(port);
  r.connected = c.connected();
  if (!r.connected) {
    return r;
  }
  const auto start = Clock::now();
  c.send(head);
  for (std::size_t i = 0; secondsSince(start) < static_cast<double>(give_up.count()); ++i) {
    if (c.answered(gap)) {
      break;
    }
    if (!c.send(std::string(1, trickle[i % trickle.size()]))) {
      break;
    }
  }
  r.seconds = secondsSince(start);
  r.answer = c.readAll(2s);
  return r;
}

constexpr double kLimitSec = 1.5;
// Slack for a loaded machine (the suite runs in parallel, and under sanitizers).
constexpr double kSlackSec = 6.0;

testsupport::DevServerInstance smallServer() {
  return testsupport::DevServerInstance([](quillo::devserver::DevServerOptions& o) {
    o.threads = 4;
    o.request_time_limit_sec = kLimitSec;
    o.admin_token = "tok";
  });
}

TEST(RequestTimeLimit, TricklingClientsAreCutAndOthersStillServed) {
  testsupport::LogCapture log;
  auto ds = smallServer();
  ASSERT_TRUE(ds.started());
  const int port = ds.server().port();
  // As many slow clients as workers: three crawl through the headers, one
  // through a body it announced.
  struct Slow {
    std::string head;
    std::string trickle;
  };
  const std::vector<Slow> slow = {
      {"GET /version.txt HTTP/1.1\r\n", "X-Slow: aaaaaaaaaaaaaaaaaaaaaaaa\r\n"},
      {"GET /time HTTP/1.1\r\nHost: x\r\n", "X-Slow: bbbbbbbbbbbbbbbbbbbbbbbb\r\n"},
      {"G", "ET /net/status HTTP/1.1\r\nHost: x\r\nX-Slow: cccccccccccccccccccccccccc"},
      {"POST /Client/GetTime HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
       "Content-Length: 4000\r\n\r\n",
       "{\"x\":1}    "},
  };
  std::vector<TrickleResult> results(slow.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < slow.size(); ++i) {
    threads.emplace_back(
        [&, i] { results[i] = trickle(port, slow[i].head, slow[i].trickle, 200ms, 30s); });
  }
  // With every worker on a slow client, a normal request waits for one to be cut.
  std::this_thread::sleep_for(300ms);
  httplib::Client normal("127.0.0.1", port);
  normal.set_read_timeout(30, 0);
  const auto asked = Clock::now();
  auto version = normal.Get("/version.txt");
  const double waited = secondsSince(asked);
  for (auto& t : threads) {
    t.join();
  }
  ASSERT_TRUE(version) << httplib::to_string(version.error());
  EXPECT_EQ(version->status, 200);
  EXPECT_LT(waited, kLimitSec + kSlackSec);
  for (std::size_t i = 0; i < slow.size(); ++i) {
    SCOPED_TRACE(slow[i].head);
    ASSERT_TRUE(results[i].connected);
    EXPECT_GT(results[i].seconds, kLimitSec - 0.3);
    EXPECT_LT(results[i].seconds, kLimitSec + kSlackSec);
    EXPECT_TRUE(results[i].answer.starts_with("HTTP/1.1 408")) << results[i].answer;
  }
  EXPECT_TRUE(log.contains("cut: not all of it came within 1500 ms"));
}

TEST(RequestTimeLimit, EachKeptAliveRequestHasItsOwnBudget) {
  auto ds = smallServer();
  ASSERT_TRUE(ds.started());
  RawConnection c(ds.server().port());
  ASSERT_TRUE(c.connected());
  // Three requests on one connection, each sent over most of the limit and
  // idle time between them: together well past the limit, each within it.
  const std::string request = "GET /version.txt HTTP/1.1\r\nHost: x\r\nX-Pad: 0123456789\r\n\r\n";
  const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::duration<double>(kLimitSec * 0.6 / static_cast<double>(request.size())));
  const auto start = Clock::now();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    for (char ch : request) {
      ASSERT_TRUE(c.send(std::string(1, ch)));
      std::this_thread::sleep_for(gap);
    }
    const std::string answer = c.readAnswer(10s);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    std::this_thread::sleep_for(std::chrono::duration<double>(kLimitSec * 0.5));
  }
  EXPECT_GT(secondsSince(start), 2 * kLimitSec);
}

TEST(RequestTimeLimit, PipelinedRequestsAreAnsweredInTurn) {
  auto ds = smallServer();
  ASSERT_TRUE(ds.started());
  RawConnection c(ds.server().port());
  ASSERT_TRUE(c.connected());
  // Both in one write: the second already waits in the server's buffer when
  // the first is answered, with nothing more to come on the socket.
  ASSERT_TRUE(c.send(
      "GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\nGET /net/status HTTP/1.1\r\nHost: x\r\n\r\n"));
  const std::string answers = c.readUntil("quillo-online-ok", 10s);
  EXPECT_TRUE(answers.starts_with("HTTP/1.1 200")) << answers;
  EXPECT_NE(answers.find("0.1.0"), std::string::npos) << answers;
  EXPECT_NE(answers.find("quillo-online-ok"), std::string::npos) << answers;
}

TEST(RequestTimeLimit, AdminRoutesStillSeeLoopbackCallers) {
  struct Case {
    const char* host;
  };
  for (const Case c : {Case{"127.0.0.1"}, Case{"::1"}}) {
    SCOPED_TRACE(c.host);
    testsupport::DevServerInstance ds([&c](quillo::devserver::DevServerOptions& o) {
      o.host = c.host;
      o.admin_token = "tok";
    });
    if (!ds.started() && std::string(c.host) == "::1") {
      continue;  // no IPv6 loopback on this machine
    }
    ASSERT_TRUE(ds.started());
    httplib::Client client(c.host, ds.server().port());
    auto r = client.Post("/admin/probe", {{"X-Admin-Token", "tok"}}, R"({"online":true})",
                         "application/json");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200) << r->body;
  }
}

TEST(RequestTimeLimit, StoppingDoesNotWaitForASlowClient) {
  testsupport::DevServerInstance ds(
      [](quillo::devserver::DevServerOptions& o) { o.request_time_limit_sec = 60; });
  ASSERT_TRUE(ds.started());
  RawConnection c(ds.server().port());
  ASSERT_TRUE(c.connected());
  ASSERT_TRUE(c.send("GET /time HTTP/1.1\r\nHost: x\r\n"));
  // Let a worker take the connection and wait on the rest of it.
  std::this_thread::sleep_for(300ms);
  const auto start = Clock::now();
  ds.server().stop();
  EXPECT_LT(secondsSince(start), 5.0);
}

}  // namespace
