#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "backend.hpp"
#include "store.hpp"

namespace httplib {
class Server;
}

namespace quillo::devserver {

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
  std::string exam_dir;         // exam files served under /exam/; empty: defaultExamDir()
  std::string probe_marker = "quillo-online-ok";
  std::string latest_version = "0.1.0";
  // The zone the time page states, in minutes from UTC; nullopt: the title's.
  std::optional<int> time_page_zone_min;
  // Each kept-alive connection holds a worker: enough for the load test's 200
  // players with room to spare (idle workers cost no more than their stacks).
  int threads = 256;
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
  void stop();

  int port() const { return port_; }
  std::string baseUrl() const;
  Backend& backend() { return *backend_; }
  Store& store() { return *store_; }

 private:
  void routes();
  void adminRoutes();
  // Title data with `changes` merged in, handed to the backend; returns all of it.
  std::map<std::string, std::string> mergeTitleData(
      const std::map<std::string, std::string>& changes);

  DevServerOptions options_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<httplib::Server> http_;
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
