// The event-driven front: limits, compression, shutdown, and what an operator
// reads (health, readiness, metrics, the access log).
#include "http_front.hpp"

#include <chrono>
#include <fstream>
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
#include "gzip_body.hpp"
#include "support/devserver_fixture.hpp"
#include "support/log_capture.hpp"

namespace {

using nlohmann::json;
using quillo::devserver::DevServerOptions;
using FrontTestClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A plain TCP connection to a loopback port.
class FrontSocket {
 public:
  explicit FrontSocket(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~FrontSocket() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FrontSocket(const FrontSocket&) = delete;
  FrontSocket& operator=(const FrontSocket&) = delete;
  bool ok() const { return ok_; }
  bool send(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // What arrives until `text` is in it, the peer closes, or `limit` passes.
  std::string readUntil(std::string_view text, std::chrono::milliseconds limit) {
    std::string out;
    const auto end = FrontTestClock::now() + limit;
    char buf[4096];
    while (FrontTestClock::now() < end && (text.empty() || out.find(text) == std::string::npos)) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) {
        continue;
      }
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  bool closedByPeer() const { return closed_; }

 private:
  int fd_ = -1;
  bool ok_ = false;
  bool closed_ = false;
};

json loginBody(const std::string& device) {
  return {{"TitleId", quillo::devserver::BackendOptions{}.title_id},
          {"AndroidDeviceId", device},
          {"CreateAccount", true}};
}

TEST(HttpFront, HealthReadinessAndMetricsForTheOperator) {
  testsupport::DevServerInstance ds;
  ASSERT_TRUE(ds.started());
  httplib::Client http(ds.url());
  auto health = http.Get("/health");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  auto ready = http.Get("/ready");
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 200);
  auto login = http.Post("/Client/LoginWithAndroidDeviceID", loginBody("metrics-1").dump(),
                         "application/json");
  ASSERT_TRUE(login);
  ASSERT_EQ(login->status, 200);
  ASSERT_TRUE(http.Post("/Client/NoSuchCall", "{}", "application/json"));
  ASSERT_TRUE(http.Post("/Client/GetTime", "{}", "application/json"));

  // An answer is counted once it is sent, which its client may see first.
  std::string m;
  for (auto end = FrontTestClock::now() + 10s; FrontTestClock::now() < end;) {
    auto metrics = http.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    EXPECT_TRUE(metrics->get_header_value("Content-Type").starts_with("text/plain; version=0.0.4"));
    m = metrics->body;
    if (m.find(R"(route="/Client/GetTime",status="401"} 1)") != std::string::npos) {
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  for (
      const char* line : {
          "# TYPE quillo_http_requests_total counter",
          R"(quillo_http_requests_total{route="/Client/LoginWithAndroidDeviceID",status="200"} 1)",
          R"(quillo_http_requests_total{route="/Client/GetTime",status="401"} 1)",
          // An unknown call's name is no label of its own.
          R"(quillo_http_requests_total{route="/Client/other",status="404"} 1)",
          R"(quillo_http_requests_total{route="/ready",status="200"} 1)",
          "# TYPE quillo_http_request_duration_seconds histogram",
          R"(quillo_http_request_duration_seconds_bucket{route="/Client/LoginWithAndroidDeviceID",le="+Inf"} 1)",
          R"(quillo_http_request_duration_seconds_count{route="/health"} 1)",
          "quillo_http_open_connections ",
          "quillo_worker_pool_size 16",
          "quillo_worker_pool_busy 0",
      }) {
    EXPECT_NE(m.find(line), std::string::npos) << line << "\n" << m;
  }
  EXPECT_EQ(m.find("NoSuchCall"), std::string::npos);
}

TEST(HttpFront, AccessLogNamesThePlayerButNeverATicketOrPassword) {
  testsupport::LogCapture log;
  testsupport::DevServerInstance ds;
  ASSERT_TRUE(ds.started());
  httplib::Client http(ds.url());
  const json reg = {{"TitleId", quillo::devserver::BackendOptions{}.title_id},
                    {"Email", "log@quillo.test"},
                    {"Password", "secret-passw0rd"},
                    {"Username", "logger"}};
  auto r = http.Post("/Client/RegisterPlayFabUser", reg.dump(), "application/json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const auto body = json::parse(r->body);
  const std::string id = body["data"]["PlayFabId"];
  const std::string ticket = body["data"]["SessionTicket"];
  auto stats = http.Post("/Client/GetPlayerStatistics", {{"X-Authorization", ticket}}, "{}",
                         "application/json");
  ASSERT_TRUE(stats);
  ASSERT_EQ(stats->status, 200);
  ASSERT_TRUE(http.Get("/version.txt?ticket=" + ticket));

  // Each line is written once its answer is sent, which the client may see first.
  for (auto end = FrontTestClock::now() + 10s;
       !log.contains("access: GET /version.txt") && FrontTestClock::now() < end;) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(log.contains("access: POST /Client/RegisterPlayFabUser 200"));
  EXPECT_TRUE(log.contains("player=" + id));
  EXPECT_TRUE(log.contains("access: POST /Client/GetPlayerStatistics 200"));
  EXPECT_TRUE(log.contains("access: GET /version.txt 200")) << [&log] {
    std::string all;
    for (const auto& line : log.lines()) {
      all += line + "\n";
    }
    return all;
  }();
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find("secret-passw0rd"), std::string::npos) << line;
    EXPECT_EQ(line.find(ticket.substr(ticket.size() - 16)), std::string::npos) << line;
  }
}

TEST(HttpFront, PastTheConnectionCapNewcomersGetA503AndOthersAreServed) {
  testsupport::DevServerInstance ds([](DevServerOptions& o) { o.max_connections = 3; });
  ASSERT_TRUE(ds.started());
  const int port = ds.server().port();
  std::vector<std::unique_ptr<FrontSocket>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<FrontSocket>(port));
    ASSERT_TRUE(held.back()->ok());
    // Served, and kept open.
    ASSERT_TRUE(held.back()->send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_NE(held.back()->readUntil("ok\n", 10s).find("200 OK"), std::string::npos);
  }
  FrontSocket extra(port);
  ASSERT_TRUE(extra.ok());
  const std::string refused = extra.readUntil("", 10s);
  EXPECT_TRUE(refused.starts_with("HTTP/1.1 503")) << refused;
  EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos);
  EXPECT_TRUE(extra.closedByPeer());
  // The held ones still answer, and a place frees when one goes.
  ASSERT_TRUE(held[0]->send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_NE(held[0]->readUntil("ok\n", 10s).find("200 OK"), std::string::npos);
  held.pop_back();
  std::string later;
  for (auto end = FrontTestClock::now() + 10s; FrontTestClock::now() < end;) {
    FrontSocket next(port);
    ASSERT_TRUE(next.send("GET /health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
    later = next.readUntil("", 10s);
    if (later.starts_with("HTTP/1.1 200")) {
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(later.starts_with("HTTP/1.1 200")) << later;
}

// A slow client costs a socket, never a worker: with two workers and many more
// connections trickling their requests, a login goes through at once rather
// than after the request time limit cuts them.
TEST(HttpFront, TricklingConnectionsHoldNoWorker) {
  testsupport::DevServerInstance ds([](DevServerOptions& o) {
    o.threads = 2;
    o.request_time_limit_sec = 60;
  });
  ASSERT_TRUE(ds.started());
  const int port = ds.server().port();
  std::vector<std::unique_ptr<FrontSocket>> slow;
  for (int i = 0; i < 64; ++i) {
    slow.push_back(std::make_unique<FrontSocket>(port));
    ASSERT_TRUE(slow.back()->ok());
    ASSERT_TRUE(slow.back()->send(i % 2 == 0 ? "POST /Client/LoginWithAndroidDeviceID HTTP/1.1\r\n"
                                             : "POST /Client/GetTime HTTP/1.1\r\nHost: x\r\n"
                                               "Content-Length: 100\r\n\r\n{\"a\":"));
  }
  httplib::Client http(ds.url());
  http.set_read_timeout(30, 0);
  const auto asked = FrontTestClock::now();
  auto login = http.Post("/Client/LoginWithAndroidDeviceID", loginBody("among-slow").dump(),
                         "application/json");
  const double waited = std::chrono::duration<double>(FrontTestClock::now() - asked).count();
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200);
  // Far below the 60 s a worker-per-connection front would make it wait.
  EXPECT_LT(waited, 20.0);
}

TEST(HttpFront, OnlyLargeAnswersAreCompressed) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("quillo-gzip-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string big;
  for (int i = 0; i < 400; ++i) {
    big += "quillo " + std::to_string(i) + "\n";
  }
  std::ofstream(dir / "index.html") << "<p>small</p>";
  std::ofstream(dir / "big.js") << big;
  std::ofstream(dir / "quillo.wasm", std::ios::binary) << big;
  testsupport::DevServerInstance ds([&dir](DevServerOptions& o) { o.web_root = dir.string(); });
  ASSERT_TRUE(ds.started());
  httplib::Client http(ds.url());
  http.set_decompress(false);
  struct Case {
    const char* path;
    const char* accept;
    bool gzipped;
  };
  for (const Case& c : {Case{"/big.js", "gzip, deflate", true}, Case{"/quillo.wasm", "gzip", true},
                        Case{"/", "gzip", false}, Case{"/big.js", "", false},
                        Case{"/big.js", "br", false}, Case{"/big.js", "gzip;q=0", false}}) {
    httplib::Headers headers;
    if (*c.accept != '\0') {
      headers.emplace("Accept-Encoding", c.accept);
    }
    auto r = http.Get(c.path, headers);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, 200) << c.path;
    EXPECT_EQ(r->get_header_value("Content-Encoding") == "gzip", c.gzipped)
        << c.path << " " << c.accept;
    if (c.gzipped) {
      EXPECT_LT(r->body.size(), big.size() / 2) << c.path;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(HttpFront, HeadAndExpectContinueAreAnsweredAsHttpSays) {
  testsupport::DevServerInstance ds;
  ASSERT_TRUE(ds.started());
  FrontSocket head(ds.server().port());
  ASSERT_TRUE(
      head.send("HEAD /version.txt HTTP/1.1\r\nHost: x\r\n\r\n"
                "GET /version.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
  const std::string both = head.readUntil("0.1.0", 10s);
  EXPECT_NE(both.find("Content-Length: 5"), std::string::npos) << both;
  // The HEAD answer has no body: the GET's status line follows its header at once.
  EXPECT_NE(both.find("\r\n\r\nHTTP/1.1 200"), std::string::npos) << both;

  // A client that asks first is told to go on, and its body is read.
  FrontSocket ask(ds.server().port());
  const std::string body = loginBody("continue-1").dump();
  ASSERT_TRUE(
      ask.send("POST /Client/LoginWithAndroidDeviceID HTTP/1.1\r\nHost: x\r\n"
               "Content-Type: application/json\r\nExpect: 100-continue\r\n"
               "Content-Length: " +
               std::to_string(body.size()) + "\r\n\r\n"));
  EXPECT_TRUE(ask.readUntil("\r\n\r\n", 10s).starts_with("HTTP/1.1 100 Continue"));
  ASSERT_TRUE(ask.send(body));
  EXPECT_NE(ask.readUntil("SessionTicket", 10s).find("HTTP/1.1 200"), std::string::npos);
}

TEST(HttpFront, StoppingFinishesTheAnswerUnderWayAndTakesNoMore) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("quillo-stop-exam-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "img");
  std::ofstream(dir / "img" / "a.png") << "PNGBYTES";
  testsupport::DevServerInstance ds([&dir](DevServerOptions& o) { o.exam_dir = dir.string(); });
  ASSERT_TRUE(ds.started());
  const int port = ds.server().port();
  FrontSocket slow(port);
  ASSERT_TRUE(slow.send("GET /exam/slow/a.png?ms=700 HTTP/1.1\r\nHost: x\r\n\r\n"));
  FrontSocket idle(port);
  ASSERT_TRUE(idle.send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_NE(idle.readUntil("ok\n", 10s).find("200"), std::string::npos);
  std::this_thread::sleep_for(100ms);
  std::thread stopper([&ds] { ds.server().stop(); });
  const std::string answer = slow.readUntil("PNGBYTES", 10s);
  stopper.join();
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
  EXPECT_NE(answer.find("PNGBYTES"), std::string::npos);
  idle.readUntil("", 2s);
  EXPECT_TRUE(idle.closedByPeer());
  FrontSocket late(port);
  EXPECT_FALSE(late.ok() && late.send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n") &&
               late.readUntil("ok\n", 1s).find("200") != std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(GzipBody, AcceptEncodingAndTheRoundTrip) {
  using quillo::devserver::acceptsGzip;
  EXPECT_TRUE(acceptsGzip("gzip"));
  EXPECT_TRUE(acceptsGzip("br, gzip;q=0.5"));
  EXPECT_TRUE(acceptsGzip("*"));
  EXPECT_FALSE(acceptsGzip("gzip;q=0"));
  EXPECT_FALSE(acceptsGzip("xgzip, br"));
  EXPECT_FALSE(acceptsGzip(""));
  const std::string text(5000, 'q');
  auto packed = quillo::devserver::gzipBody(text);
  ASSERT_TRUE(packed);
  ASSERT_GT(packed->size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>((*packed)[0]), 0x1f);  // the gzip magic
  EXPECT_EQ(static_cast<unsigned char>((*packed)[1]), 0x8b);
  EXPECT_LT(packed->size(), 200u);
}

// Options by file and by environment; secrets never from the command line.
TEST(DevServerProgram, ConfigFileAndSecretsKeptOffTheCommandLine) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("quillo-config-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto db = dir / "words.db";
  std::ofstream(dir / "quillo.toml") << "db = \"" << db.string() << "\"\nreport-words = true\n";
  auto run = [](const std::string& args) {
    const int rc = std::system(
        ("timeout 20 " + std::string(QUILLO_DEVSERVER) + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  };
  EXPECT_EQ(run("--config " + (dir / "quillo.toml").string()), 0);
  EXPECT_TRUE(std::filesystem::exists(db));  // the file's database was the one opened
  EXPECT_NE(run("--config " + (dir / "missing.toml").string()), 0);
  EXPECT_EQ(run("--admin-token hunter2 --report-words --db " + db.string()), 2);
  EXPECT_EQ(run("--report-words --db postgresql://quillo:hunter2@db.example/quillo"), 2);
  EXPECT_EQ(run("--report-words --db=postgresql://q:hunter2@db.example/quillo"), 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
