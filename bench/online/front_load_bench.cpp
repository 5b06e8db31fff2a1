// The backend under real traffic, in one run at its defaults:
//   PlayersLoad/setup:0  a minimal server on the same HTTP front answering the
//                        same JSON from memory (the baseline)
//   PlayersLoad/setup:1  one instance on SQLite, reached straight
//   PlayersLoad/setup:2  HAProxy onto two instances on one PostgreSQL
//                        (scripts/cluster, deploy/haproxy.cfg)
// Each: players log in by device and post a statistic, waiting a think time
// between calls, for a fixed time; then every player reads its statistic back
// (a lost write is one that was acknowledged and does not read back).
//   HeldPlayers/setup:1,2  many players connected at once, each posting now and then
//   TrickleLogin           logins while many connections trickle their requests
// QUILLO_LOAD_PLAYERS (2000), QUILLO_LOAD_SEC (60), QUILLO_LOAD_THINK_MS (50),
// QUILLO_LOAD_CLIENT_THREADS (4), QUILLO_HOLD_PLAYERS (10000), QUILLO_HOLD_SEC (30),
// QUILLO_TRICKLE_CONNECTIONS (1200), QUILLO_LOAD_DB_CONNECTIONS (16 per instance)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <sys/epoll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "http_front.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
namespace dv = quillo::devserver;

constexpr const char* kStat = "PlayerLevel";  // one a client may write itself

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
}

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double percentile(std::vector<double> v, double q) {
  if (v.empty()) {
    return 0;
  }
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

void raiseFileLimit() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = r.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
}

// ---- the baseline: the same front, the same JSON, players kept in memory ----

class MemoryServer {
 public:
  MemoryServer() {
    dv::HttpFrontOptions o;
    o.workers = 16;
    o.max_connections = 100000;
    front_ = std::make_unique<dv::HttpFront>(
        o, nullptr, [this](const dv::HttpRequest& r) { return answer(r); }, nullptr, metrics_);
    std::string error;
    if (front_->bind(error)) {
      thread_ = std::thread([this] { front_->run(); });
    }
  }
  ~MemoryServer() {
    front_->stop();
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(front_->port()); }

 private:
  static dv::HttpAnswer ok(json data) {
    return {200,
            "application/json",
            json{{"code", 200}, {"status", "OK"}, {"data", std::move(data)}}.dump(),
            {},
            0,
            {}};
  }
  dv::HttpAnswer answer(const dv::HttpRequest& r) {
    auto body = json::parse(r.body, nullptr, false);
    std::lock_guard lock(mutex_);
    if (r.path == "/Client/LoginWithAndroidDeviceID") {
      const std::string device = body.value("AndroidDeviceId", "");
      auto [it, created] = ids_.try_emplace(device, "M" + std::to_string(ids_.size() + 1));
      return ok(
          {{"PlayFabId", it->second},
           {"SessionTicket", it->second + "-ticket"},
           {"NewlyCreated", created},
           {"EntityToken", {{"Entity", {{"Id", it->second}, {"Type", "title_player_account"}}}}},
           {"SettingsForUser", {{"NeedsAttribution", false}}}});
    }
    const std::string player =
        r.header("X-Authorization").substr(0, r.header("X-Authorization").find('-'));
    if (r.path == "/Client/UpdatePlayerStatistics") {
      for (const auto& s : body["Statistics"]) {
        stats_[player] = s.value("Value", 0);
      }
      return ok(json::object());
    }
    if (r.path == "/Client/GetPlayerStatistics") {
      json list = json::array();
      if (auto it = stats_.find(player); it != stats_.end()) {
        list.push_back({{"StatisticName", kStat}, {"Value", it->second}, {"Version", 0}});
      }
      return ok({{"Statistics", list}});
    }
    return {404, "application/json", R"({"code":404,"status":"NotFound"})", {}, 0, {}};
  }

  dv::FrontMetrics metrics_;
  std::unique_ptr<dv::HttpFront> front_;
  std::thread thread_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> ids_;
  std::unordered_map<std::string, std::int64_t> stats_;
};

// ---- servers as an operator runs them ----

class ServerProcess {
 public:
  ServerProcess(const std::filesystem::path& dir, std::vector<std::string> extra) {
    std::filesystem::create_directories(dir);
    const auto port_file = dir / "port";
    std::filesystem::remove(port_file);
    std::vector<std::string> args = {QUILLO_DEVSERVER,
                                     "--port",
                                     "0",
                                     "--port-file",
                                     port_file.string(),
                                     "--access-log",
                                     (dir / "access.log").string(),
                                     "--max-connections",
                                     "20000"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const int out = ::open((dir / "server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(out, 1);
      ::dup2(out, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out);
    for (auto end = Clock::now() + std::chrono::seconds(60); Clock::now() < end;) {
      std::ifstream in(port_file);
      if (in >> port_ && port_ > 0) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    port_ = 0;
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  bool up() const { return port_ > 0; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

// HAProxy onto two instances on PostgreSQL, started by scripts/cluster once.
class Cluster {
 public:
  static Cluster& get() {
    static Cluster c;
    return c;
  }
  bool up() const { return !url_.empty(); }
  const std::string& url() const { return url_; }
  const std::string& why() const { return why_; }
  ~Cluster() {
    if (!dir_.empty()) {
      std::system(("'" + std::string(QUILLO_SOURCE_DIR) + "/scripts/cluster' stop '" +
                   dir_.string() + "' >/dev/null 2>&1")
                      .c_str());
      std::filesystem::remove_all(dir_);
    }
  }

 private:
  Cluster() {
    dir_ = std::filesystem::temp_directory_path() /
           ("quillo-bench-cluster-" + std::to_string(::getpid()));
    const std::string cmd = "'" + std::string(QUILLO_SOURCE_DIR) + "/scripts/cluster' start '" +
                            dir_.string() + "' --bin '" + QUILLO_DEVSERVER +
                            "' -- --db-connections " +
                            std::to_string(envInt("QUILLO_LOAD_DB_CONNECTIONS", 16)) +
                            " --max-connections 20000 > '" + dir_.string() + ".out' 2>&1";
    if (std::system(cmd.c_str()) != 0) {
      std::ifstream in(dir_.string() + ".out");
      std::stringstream text;
      text << in.rdbuf();
      why_ = "scripts/cluster failed: " + text.str();
      return;
    }
    std::ifstream env(dir_ / "cluster.env");
    for (std::string line; std::getline(env, line);) {
      if (line.starts_with("QUILLO_CLUSTER_URL=")) {
        url_ = line.substr(19);
      }
    }
  }
  std::filesystem::path dir_;
  std::string url_;
  std::string why_;
};

// ---- players over raw keep-alive connections, many per thread (epoll) ----

struct Endpoint {
  sockaddr_in addr{};
  std::string host;
};

Endpoint endpointOf(const std::string& url) {
  Endpoint e;
  const auto colon = url.rfind(':');
  e.host = url.substr(7);
  e.addr.sin_family = AF_INET;
  e.addr.sin_port = htons(static_cast<std::uint16_t>(std::stoi(url.substr(colon + 1))));
  e.addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return e;
}

struct RunResult {
  std::vector<double> latencies_ms;
  std::vector<double> login_ms;
  long requests = 0;
  long errors = 0;
  long lost = 0;
  long logged_in = 0;
  long max_connected = 0;
};

class PlayerPool {
 public:
  enum class Kind { None, Login, Update, Verify };
  struct Player {
    int fd = -1;
    int index = 0;
    std::string out;
    std::size_t out_off = 0;
    std::string in;
    Kind waiting = Kind::None;
    Clock::time_point sent_at{};
    Clock::time_point ready_at{};
    std::string ticket;
    std::int64_t next = 1;
    std::int64_t acked = 0;
    bool connected = false;
    bool verified = false;
  };

  PlayerPool(Endpoint endpoint, std::string tag, int first, int count, double think_ms)
      : ep_(std::move(endpoint)), tag_(std::move(tag)), think_(think_ms) {
    epoll_ = ::epoll_create1(0);
    players_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      players_[static_cast<std::size_t>(i)].index = first + i;
      players_[static_cast<std::size_t>(i)].next = (first + i) * 7919L % 1000000 + 1;
    }
  }
  ~PlayerPool() {
    for (auto& p : players_) {
      if (p.fd >= 0) {
        ::close(p.fd);
      }
    }
    ::close(epoll_);
  }

  // Connects everyone (at most `burst` new connections per 10 ms), plays for
  // `seconds`, then reads every statistic back.
  void run(double seconds, int burst, RunResult& r) {
    const auto start = Clock::now();
    std::size_t next_connect = 0;
    auto last_burst = Clock::now() - std::chrono::seconds(1);
    const auto end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    bool verifying = false;
    while (true) {
      const auto now = Clock::now();
      if (next_connect < players_.size() && now - last_burst >= std::chrono::milliseconds(10)) {
        last_burst = now;
        for (int n = 0; n < burst && next_connect < players_.size(); ++n) {
          connect(players_[next_connect++], r);
        }
      }
      if (!verifying && now >= end) {
        verifying = true;
      }
      long connected = 0;
      bool all_done = verifying;
      for (auto& p : players_) {
        connected += p.connected ? 1 : 0;
        if (p.fd < 0 || p.waiting != Kind::None || !p.out.empty()) {
          if (verifying && p.fd >= 0 && p.waiting != Kind::None) {
            all_done = false;
          }
          continue;
        }
        if (p.ticket.empty()) {
          if (!verifying) {
            send(p, Kind::Login, "/Client/LoginWithAndroidDeviceID",
                 json{{"TitleId", "Q1"},
                      {"AndroidDeviceId", tag_ + std::to_string(p.index)},
                      {"CreateAccount", true}}
                     .dump());
          }
          continue;
        }
        if (verifying) {
          if (!p.verified) {
            all_done = false;
            send(p, Kind::Verify, "/Client/GetPlayerStatistics",
                 json{{"StatisticNames", {kStat}}}.dump());
          }
          continue;
        }
        if (now >= p.ready_at) {
          send(p, Kind::Update, "/Client/UpdatePlayerStatistics",
               json{{"Statistics", {{{"StatisticName", kStat}, {"Value", p.next}}}}}.dump());
        }
      }
      r.max_connected = std::max(r.max_connected, connected);
      if (verifying && all_done) {
        break;
      }
      if (verifying && Clock::now() - end > std::chrono::seconds(60)) {
        break;  // what did not come back by now is counted below
      }
      pump(r);
    }
    for (auto& p : players_) {
      if (!p.ticket.empty()) {
        ++r.logged_in;
      }
      if (!p.verified) {
        ++r.lost;
      }
    }
  }

 private:
  void connect(Player& p, RunResult& r) {
    p.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (p.fd < 0) {
      ++r.errors;
      return;
    }
    int one = 1;
    ::setsockopt(p.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::connect(p.fd, reinterpret_cast<const sockaddr*>(&ep_.addr), sizeof ep_.addr);
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLOUT | EPOLLET;
    ev.data.ptr = &p;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, p.fd, &ev);
  }

  void send(Player& p, Kind kind, std::string_view path, const std::string& body) {
    p.out = "POST " + std::string(path) + " HTTP/1.1\r\nHost: " + ep_.host +
            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n" + (p.ticket.empty() ? "" : "X-Authorization: " + p.ticket + "\r\n") + "\r\n" +
            body;
    p.out_off = 0;
    p.waiting = kind;
    p.sent_at = Clock::now();
    flush(p);
  }

  void flush(Player& p) {
    while (p.out_off < p.out.size()) {
      const ssize_t n =
          ::send(p.fd, p.out.data() + p.out_off, p.out.size() - p.out_off, MSG_NOSIGNAL);
      if (n <= 0) {
        return;  // EAGAIN (or not yet connected): EPOLLOUT resumes it
      }
      p.out_off += static_cast<std::size_t>(n);
    }
    p.out.clear();
    p.out_off = 0;
  }

  void fail(Player& p, RunResult& r, const std::string& why) {
    if (++r.errors <= 5) {
      spdlog::error("load: player {}: {}", p.index, why);
    }
    ::close(p.fd);
    p.fd = -1;
    p.connected = false;
    p.waiting = Kind::None;
  }

  void pump(RunResult& r) {
    epoll_event events[256];
    const int n = ::epoll_wait(epoll_, events, 256, 1);
    for (int i = 0; i < n; ++i) {
      Player& p = *static_cast<Player*>(events[i].data.ptr);
      if (p.fd < 0) {
        continue;
      }
      if (events[i].events & (EPOLLERR | EPOLLHUP)) {
        fail(p, r, "connection failed or closed");
        continue;
      }
      if (events[i].events & EPOLLOUT) {
        p.connected = true;
        if (!p.out.empty()) {
          flush(p);
        }
      }
      if (events[i].events & EPOLLIN) {
        char buf[8192];
        while (true) {
          const ssize_t got = ::recv(p.fd, buf, sizeof buf, 0);
          if (got > 0) {
            p.in.append(buf, static_cast<std::size_t>(got));
            continue;
          }
          if (got == 0) {
            fail(p, r, "server closed the connection");
          }
          break;
        }
        if (p.fd >= 0) {
          parse(p, r);
        }
      }
    }
    // A request unanswered this long is an error.
    const auto now = Clock::now();
    for (auto& p : players_) {
      if (p.fd >= 0 && p.waiting != Kind::None && now - p.sent_at > std::chrono::seconds(15)) {
        fail(p, r, "no answer in 15 s");
      }
    }
  }

  void parse(Player& p, RunResult& r) {
    const auto head_end = p.in.find("\r\n\r\n");
    if (head_end == std::string::npos) {
      return;
    }
    std::string head = p.in.substr(0, head_end);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const auto cl = head.find("content-length:");
    const std::size_t length = cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 15));
    if (p.in.size() < head_end + 4 + length) {
      return;
    }
    const int status = std::atoi(p.in.c_str() + 9);
    const std::string body = p.in.substr(head_end + 4, length);
    p.in.erase(0, head_end + 4 + length);
    const double ms = msBetween(p.sent_at, Clock::now());
    const Kind kind = p.waiting;
    p.waiting = Kind::None;
    ++r.requests;
    if (status != 200) {
      fail(p, r, "status " + std::to_string(status) + " " + body.substr(0, 200));
      return;
    }
    auto j = json::parse(body, nullptr, false);
    p.ready_at = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double, std::milli>(think_));
    switch (kind) {
      case Kind::Login:
        r.login_ms.push_back(ms);
        p.ticket = j.is_object() ? j["data"].value("SessionTicket", "") : "";
        if (p.ticket.empty()) {
          fail(p, r, "login without a ticket");
        }
        break;
      case Kind::Update:
        r.latencies_ms.push_back(ms);
        p.acked = p.next++;
        break;
      case Kind::Verify: {
        p.verified = true;
        std::int64_t value = -1;
        if (j.is_object() && j["data"]["Statistics"].is_array()) {
          for (const auto& s : j["data"]["Statistics"]) {
            if (s.value("StatisticName", "") == kStat) {
              value = s.value("Value", std::int64_t{-1});
            }
          }
        }
        if (p.acked != 0 && value != p.acked) {
          ++r.lost;
          if (r.lost <= 5) {
            spdlog::error("load: player {} acknowledged {} and reads {}", p.index, p.acked, value);
          }
        }
        break;
      }
      case Kind::None:
        break;
    }
    if (!p.in.empty()) {
      parse(p, r);
    }
  }

  Endpoint ep_;
  std::string tag_;
  double think_;
  int epoll_ = -1;
  std::vector<Player> players_;
};

RunResult runPlayers(const std::string& url, const std::string& tag, int players, double seconds,
                     double think_ms, int burst) {
  const int threads = std::min(players, envInt("QUILLO_LOAD_CLIENT_THREADS", 4));
  std::vector<RunResult> parts(static_cast<std::size_t>(threads));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    const int first = players * t / threads;
    const int count = players * (t + 1) / threads - first;
    pool.emplace_back([&, t, first, count] {
      PlayerPool pp(endpointOf(url), tag, first, count, think_ms);
      pp.run(seconds, std::max(1, burst / threads), parts[static_cast<std::size_t>(t)]);
    });
  }
  for (auto& th : pool) {
    th.join();
  }
  RunResult all;
  for (auto& p : parts) {
    all.latencies_ms.insert(all.latencies_ms.end(), p.latencies_ms.begin(), p.latencies_ms.end());
    all.login_ms.insert(all.login_ms.end(), p.login_ms.begin(), p.login_ms.end());
    all.requests += p.requests;
    all.errors += p.errors;
    all.lost += p.lost;
    all.logged_in += p.logged_in;
    all.max_connected += p.max_connected;
  }
  return all;
}

// The target of a setup: 0 the baseline, 1 one instance on SQLite, 2 the cluster.
struct Target {
  std::unique_ptr<MemoryServer> memory;
  std::unique_ptr<ServerProcess> process;
  std::string url;
  std::string label;
  std::string error;
};

Target target(int setup, const std::string& name) {
  Target t;
  raiseFileLimit();
  if (setup == 0) {
    t.memory = std::make_unique<MemoryServer>();
    t.url = t.memory->url();
    t.label = "baseline: the same front from memory";
  } else if (setup == 1) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("quillo-bench-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    t.process = std::make_unique<ServerProcess>(
        dir, std::vector<std::string>{"--db", (dir / "load.db").string()});
    if (!t.process->up()) {
      t.error = "the SQLite instance did not start (see " + (dir / "server.log").string() + ")";
    }
    t.url = t.process->url();
    t.label = "one instance on SQLite";
  } else {
    auto& c = Cluster::get();
    if (!c.up()) {
      t.error = c.why();
    }
    t.url = c.url();
    t.label = "HAProxy onto two instances on PostgreSQL";
  }
  return t;
}

double g_baseline_rps = 0;

void BM_PlayersLoad(benchmark::State& state) {
  const int setup = static_cast<int>(state.range(0));
  const int players = envInt("QUILLO_LOAD_PLAYERS", 2000);
  const int seconds = envInt("QUILLO_LOAD_SEC", 60);
  const char* think_env = std::getenv("QUILLO_LOAD_THINK_MS");
  const double think_ms = think_env != nullptr ? std::atof(think_env) : 50.0;
  spdlog::set_level(spdlog::level::warn);
  for (auto _ : state) {
    Target t = target(setup, "load");
    if (!t.error.empty()) {
      state.SkipWithError(t.error.c_str());
      return;
    }
    const auto start = Clock::now();
    RunResult r =
        runPlayers(t.url, "load-" + std::to_string(setup) + "-" + std::to_string(::getpid()) + "-",
                   players, seconds, think_ms, 200);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double rps = static_cast<double>(r.requests) / elapsed;
    if (setup == 0) {
      g_baseline_rps = rps;
    }
    state.SetLabel(t.label);
    state.counters["players"] = players;
    state.counters["req_per_sec"] = rps;
    state.counters["of_baseline"] = g_baseline_rps > 0 ? rps / g_baseline_rps : 0;
    state.counters["p50_ms"] = percentile(r.latencies_ms, 0.50);
    state.counters["p99_ms"] = percentile(r.latencies_ms, 0.99);
    state.counters["login_p99_ms"] = percentile(r.login_ms, 0.99);
    state.counters["errors"] = static_cast<double>(r.errors);
    state.counters["lost_writes"] = static_cast<double>(r.lost);
    state.counters["logged_in"] = static_cast<double>(r.logged_in);
    if (r.errors != 0 || r.lost != 0 || r.logged_in != players) {
      state.SkipWithError("errors, lost writes or players left out");
    }
  }
}

// Many players connected at once, each posting every few seconds.
void BM_HeldPlayers(benchmark::State& state) {
  const int setup = static_cast<int>(state.range(0));
  int players = envInt("QUILLO_HOLD_PLAYERS", 10000);
  const int seconds = envInt("QUILLO_HOLD_SEC", 30);
  spdlog::set_level(spdlog::level::warn);
  for (auto _ : state) {
    Target t = target(setup, "hold");
    if (!t.error.empty()) {
      state.SkipWithError(t.error.c_str());
      return;
    }
    const auto start = Clock::now();
    RunResult r =
        runPlayers(t.url, "hold-" + std::to_string(setup) + "-" + std::to_string(::getpid()) + "-",
                   players, seconds, 5000.0, 400);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetLabel(t.label);
    state.counters["players"] = players;
    state.counters["held_at_once"] = static_cast<double>(r.max_connected);
    state.counters["req_per_sec"] = static_cast<double>(r.requests) / elapsed;
    state.counters["p99_ms"] = percentile(r.latencies_ms, 0.99);
    state.counters["login_p99_ms"] = percentile(r.login_ms, 0.99);
    state.counters["errors"] = static_cast<double>(r.errors);
    state.counters["lost_writes"] = static_cast<double>(r.lost);
    if (r.errors != 0 || r.lost != 0 || r.logged_in != players) {
      state.SkipWithError("errors, lost writes or players left out");
    }
  }
}

// One login on a connection of its own, as a new player's; its milliseconds.
std::optional<double> blockingLogin(const Endpoint& ep, const std::string& device) {
  const auto start = Clock::now();
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval limit{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  std::optional<double> result;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&ep.addr), sizeof ep.addr) == 0) {
    const std::string body =
        json{{"TitleId", "Q1"}, {"AndroidDeviceId", device}, {"CreateAccount", true}}.dump();
    const std::string req = "POST /Client/LoginWithAndroidDeviceID HTTP/1.1\r\nHost: " + ep.host +
                            "\r\nContent-Type: application/json\r\nConnection: close\r\n"
                            "Content-Length: " +
                            std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    std::string in;
    char buf[4096];
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) {
      in.append(buf, static_cast<std::size_t>(n));
    }
    if (in.starts_with("HTTP/1.1 200") && in.find("SessionTicket") != std::string::npos) {
      result = msBetween(start, Clock::now());
    }
  }
  ::close(fd);
  return result;
}

// Connections that send a byte of their request now and then, and one player
// logging in again and again beside them.
void BM_TrickleLogin(benchmark::State& state) {
  const int trickling = envInt("QUILLO_TRICKLE_CONNECTIONS", 1200);
  spdlog::set_level(spdlog::level::warn);
  for (auto _ : state) {
    Target t = target(1, "trickle");
    if (!t.error.empty()) {
      state.SkipWithError(t.error.c_str());
      return;
    }
    const Endpoint ep = endpointOf(t.url);
    std::vector<int> slow;
    for (int i = 0; i < trickling; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&ep.addr), sizeof ep.addr) == 0) {
        ::send(fd, "POST /Client/LoginWithAndroidDeviceID HTTP/1.1\r\n", 48, MSG_NOSIGNAL);
        slow.push_back(fd);
      } else {
        ::close(fd);
      }
    }
    std::atomic<bool> stop{false};
    std::thread trickler([&] {
      while (!stop) {
        for (int fd : slow) {
          ::send(fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::vector<double> logins;
    long errors = 0;
    for (int i = 0; i < 100; ++i) {
      auto ms =
          blockingLogin(ep, "trickle-" + std::to_string(::getpid()) + "-" + std::to_string(i));
      if (ms) {
        logins.push_back(*ms);
      } else {
        ++errors;
      }
    }
    stop = true;
    trickler.join();
    for (int fd : slow) {
      ::close(fd);
    }
    state.SetLabel(t.label);
    state.counters["trickling"] = static_cast<double>(slow.size());
    state.counters["login_p50_ms"] = percentile(logins, 0.5);
    state.counters["login_max_ms"] = percentile(logins, 1.0);
    state.counters["errors"] = static_cast<double>(errors);
    if (errors != 0 || percentile(logins, 1.0) > 100.0) {
      state.SkipWithError("a login failed or took over 100 ms beside the trickling connections");
    }
  }
}

BENCHMARK(BM_PlayersLoad)
    ->ArgName("setup")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_HeldPlayers)
    ->ArgName("setup")
    ->DenseRange(1, 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_TrickleLogin)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
