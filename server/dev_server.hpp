#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <spdlog/logger.h>

#include "backend.hpp"
#include "cross_origin.hpp"
#include "front_metrics.hpp"
#include "http_answer.hpp"
#include "store.hpp"

namespace quillo::devserver {

class HttpFront;
class WebRoot;

struct DevServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port
  // An SQLite file, or a PostgreSQL URI (postgresql://...) that any number of
  // instances may share.
  std::string db_path = "quillo-devserver.db";
  StoreOptions store;
  // A file with the key that signs tickets, the same for every instance;
  // empty: the key kept in the database.
  std::string ticket_key_file;
  std::string title_data_path;  // JSON object file; empty: no title data
  std::string static_dir;       // served under /files/
  // A built web game served at / beside the API; empty: none.
  std::string web_root;
  // The COOP/COEP pair on the web root's answers, for a threaded build.
  bool cross_origin_isolation = false;
  // Origins ("https://host[:port]", or comma lists of them) whose pages may call
  // the API from a browser.
  std::vector<std::string> allow_origins;
  std::string exam_dir;  // exam files served under /exam/; empty: defaultExamDir()
  std::string probe_marker = "quillo-online-ok";
  std::string latest_version = "0.1.0";
  // The zone the time page states, in minutes from UTC; nullopt: the title's.
  std::optional<int> time_page_zone_min;
  // Workers that run store calls; 0: as many as the database pool has
  // connections (SQLite: 4). Connections are not tied to them.
  int threads = 0;
  // Threads that multiplex the connections.
  int io_threads = 2;
  // Open connections past which a new one gets a 503.
  int max_connections = 10000;
  // A kept-alive connection with no request for this long is closed.
  double idle_timeout_sec = 60.0;
  // "": one line per request in the main log; "off"; or a file of its own.
  std::string access_log;
  // A client has this long from a request's first byte to its last (a client
  // that trickles bytes would otherwise keep a worker for as long as it liked);
  // past it the request gets 408 and its connection is closed.
  double request_time_limit_sec = 10.0;
  // Holds every answer this long before handling it, as a slow network would
  // (for tests of what arrives late); 0: none.
  int answer_delay_ms = 0;
  // The token the admin routes (/admin/...) demand in "X-Admin-Token"; empty
  // turns them off. They answer loopback callers only.
  std::string admin_token;
  // Made-up players added at start (see seedPlayers).
  int seed_players = 0;
  BackendOptions backend;
};

// Whether an admin call may run: from loopback only, with the configured token
// (compared in constant time). Off while no token is configured.
enum class AdminCheck { Allowed, Disabled, NotLoopback, BadToken };
AdminCheck checkAdminRequest(std::string_view remote_addr, std::string_view given_token,
                             std::string_view admin_token);

// Reads a title-data file: a JSON object whose values are texts (other values
// are kept as their JSON text). Logs and returns nullopt when it cannot be used.
std::optional<std::map<std::string, std::string>> loadTitleData(const std::string& path);

// The local stand-in for the hosted backend and the maker's web host: the client
// API under POST /Client/<call>, the connectivity probe (/net/status), the time
// page (/time), the version file (/version.txt) and static files (/files/...).
class DevServer {
 public:
  explicit DevServer(DevServerOptions options);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // Opens the database and binds the port; false with a log line on failure.
  bool bind();
  // Serves until stop(); blocks.
  void run();
  // bind() and run() on a background thread.
  bool start();
  // Stops taking connections and returns once the answers under way are sent.
  void stop();

  // The route logic, whichever front carries the request: answers that need no
  // store (nullopt otherwise), and every other answer.
  std::optional<HttpAnswer> quickAnswer(const HttpRequest& req);
  HttpAnswer answer(const HttpRequest& req);

  int port() const { return port_; }
  std::string baseUrl() const;
  Backend& backend() { return *backend_; }
  Store& store() { return *store_; }

 private:
  HttpAnswer apiAnswer(const HttpRequest& req, std::string_view call);
  HttpAnswer adminAnswer(const HttpRequest& req);
  HttpAnswer readyAnswer();
  nlohmann::json adminTitleData(const nlohmann::json& body, int& status);
  nlohmann::json adminResetStatistic(const nlohmann::json& body, int& status);
  nlohmann::json adminLeaguePeriod(const nlohmann::json& body, int& status);
  nlohmann::json adminPlayers(const nlohmann::json& body, int& status);
  nlohmann::json adminWordReports(const nlohmann::json& body, int& status);
  nlohmann::json adminProbe(const nlohmann::json& body, int& status);
  void addCrossOriginHeaders(const HttpRequest& req, HttpAnswer& answer) const;
  void logAccess(const HttpRequest& req, const HttpAnswer& answer, double seconds);
  // Title data with `changes` merged in, handed to the backend; returns all of it.
  std::map<std::string, std::string> mergeTitleData(
      const std::map<std::string, std::string>& changes);

  DevServerOptions options_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Backend> backend_;
  FrontMetrics metrics_;
  std::unique_ptr<HttpFront> http_;
  std::unique_ptr<WebRoot> web_root_;
  std::unique_ptr<WebRoot> static_files_;
  std::shared_ptr<spdlog::logger> access_log_;
  std::string exam_dir_;
  bool exam_usable_ = false;
  CrossOrigin cross_origin_;
  std::thread thread_;
  int port_ = 0;
  std::mutex admin_mutex_;  // one admin edit of the title data at a time
  std::atomic<bool> probe_online_{true};
};

// The reported words as {"reports": [{word, level, players}, ...]}, most-reported first.
nlohmann::json wordReportsJson(Store& store, std::int32_t count);

// Returns the time page's text for the UTC time: "YYYY-MM-DD/HH:MM:SS".
std::string timePageText(double utc_sec, int zone_offset_sec);

}  // namespace quillo::devserver
