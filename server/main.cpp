// quillo-devserver: the local stand-in for the game's hosted backend and web host.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>
#include <thread>

#include <CLI/CLI.hpp>
#include <pthread.h>
#include <spdlog/spdlog.h>

#include "dev_server.hpp"
#include "store_copy.hpp"

namespace {

// A secret given on the command line is visible to every user of the machine
// (ps, /proc) and lands in shell histories: refuse it.
bool passwordInUri(const std::string& uri) {
  static const std::regex kUserPassword(R"(^[a-z]+://[^/@:]*:[^/@]+@)");
  return std::regex_search(uri, kUserPassword) || uri.find("password=") != std::string::npos;
}

bool secretOnCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    for (const std::string uri_flag : {"--db", "--db-board-replica", "--copy-players-to"}) {
      if (arg == uri_flag && i + 1 < argc) {
        value = argv[i + 1];
      } else if (arg.starts_with(uri_flag + "=")) {
        value = arg.substr(uri_flag.size() + 1);
      }
    }
    if (arg == "--admin-token" || arg.starts_with("--admin-token=")) {
      spdlog::error(
          "devserver: --admin-token is not taken on the command line; use "
          "--admin-token-file FILE or the QUILLO_ADMIN_TOKEN environment variable");
      return true;
    }
    if (passwordInUri(value)) {
      spdlog::error(
          "devserver: {} carries a password; keep it in the config file, the QUILLO_DB "
          "environment variable, PGPASSWORD or a PGPASSFILE instead",
          arg.substr(0, arg.find('=')));
      return true;
    }
  }
  return false;
}

std::optional<std::string> readSecretFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (!in || !std::getline(in, text)) {
    spdlog::error("devserver: cannot read {}", path);
    return std::nullopt;
  }
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  quillo::devserver::DevServerOptions options;
  int zone_min = 0;
  bool no_client_stats = false;
  std::string port_file;
  bool report_words = false;
  CLI::App app{"Local backend and web host for Quillo"};
  app.add_option("--host", options.host, "Address to listen on");
  app.add_option("--port", options.port, "Port (0 picks a free one)");
  app.add_option("--port-file", port_file, "Write the chosen port to this file");
  app.set_config("--config", "",
                 "TOML file of these options, by their long names (port = 8800); the command "
                 "line wins over it");
  app.add_option("--db", options.db_path,
                 "SQLite database file, or postgresql://... shared by several instances")
      ->envname("QUILLO_DB");
  app.add_option("--db-connections", options.store.connections,
                 "Connections kept open to PostgreSQL");
  app.add_option("--db-board-replica", options.store.board_replica,
                 "PostgreSQL read replica for leaderboard reads (they may trail by its lag)");
  app.add_option("--ticket-key-file", options.ticket_key_file,
                 "Key that signs session tickets (default: one kept in the database)");
  app.add_option("--public-url", options.backend.server_url,
                 "Address players reach this server at, for {server} in title data");
  app.add_option("--title-data", options.title_data_path,
                 "Title data JSON file, stored when the database has none");
  app.add_flag("--title-data-overwrite", options.backend.title_data_overwrite,
               "Replace the database's title data with --title-data's (undoes live edits)");
  app.add_option("--title-id", options.backend.title_id, "Only accept this title id");
  app.add_option("--static-dir", options.static_dir, "Folder served under /files/");
  app.add_option("--web-root", options.web_root,
                 "Folder of the built web game, served at / beside the API");
  app.add_flag("--cross-origin-isolation", options.cross_origin_isolation,
               "Send the COOP/COEP headers a threaded web build needs with the web root's files");
  app.add_option("--allow-origin", options.allow_origins,
                 "Origin (https://host[:port]) whose pages may call the API; repeat or list "
                 "with commas");
  app.add_option("--exam-dir", options.exam_dir, "Folder of the exam files served under /exam/");
  app.add_option("--probe-marker", options.probe_marker, "Marker text of the probe page");
  app.add_option("--latest-version", options.latest_version, "Text of /version.txt");
  auto* zone = app.add_option("--time-zone-minutes", zone_min,
                              "Zone the time page states (default: the title data's TimeZone)");
  app.add_option("--threads", options.threads,
                 "Workers that run store calls (default: --db-connections; SQLite: 4)");
  app.add_option("--io-threads", options.io_threads, "Threads that multiplex the connections");
  app.add_option("--max-connections", options.max_connections,
                 "Open connections past which new ones get a 503");
  app.add_option("--idle-timeout", options.idle_timeout_sec,
                 "Seconds a kept-alive connection may wait for its next request")
      ->check(CLI::Range(0.1, 3600.0));
  app.add_option("--access-log", options.access_log,
                 "Where the line per request goes: a file, or off (default: the main log)");
  app.add_option("--request-time-limit", options.request_time_limit_sec,
                 "Seconds a client has to send a whole request, from its first byte")
      ->check(CLI::Range(0.001, 3600.0));
  app.add_option("--answer-delay-ms", options.answer_delay_ms,
                 "Hold every answer this long (tests of a slow network)");
  app.add_option("--password-iterations", options.backend.password_iterations,
                 "PBKDF2 iterations for new passwords (older records are rehashed at sign-in)");
  app.add_option("--invitation-levels", options.backend.invitation_levels,
                 "Levels a friend must play before their invitation pays");
  app.add_option("--invitation-daily-limit", options.backend.invitation_daily_limit,
                 "Invited friends counted for one player per day");
  std::string admin_token_file;
  app.add_option("--admin-token-file", admin_token_file,
                 "File holding the token of the loopback-only admin routes (/admin/...), also "
                 "taken from QUILLO_ADMIN_TOKEN; none: they are off");
  app.add_option("--seed-players", options.seed_players, "Add this many made-up players at start");
  std::vector<std::string> client_stats;
  app.add_option("--client-statistic", client_stats,
                 "Another statistic clients may write themselves (repeatable)");
  app.add_flag("--no-client-statistics", no_client_stats,
               "Refuse UpdatePlayerStatistics from clients");
  std::string copy_to;
  app.add_option("--copy-players-to", copy_to,
                 "Move everything of the --db SQLite file into this empty PostgreSQL database "
                 "(postgresql://...), then exit");
  app.add_flag("--report-words", report_words,
               "Print the reported words, most-reported first (players, level, word), and exit");
  if (secretOnCommandLine(argc, argv)) {
    return 2;
  }
  CLI11_PARSE(app, argc, argv);
  if (!admin_token_file.empty()) {
    auto token = readSecretFile(admin_token_file);
    if (!token) {
      return 1;
    }
    options.admin_token = std::move(*token);
  } else if (const char* env = std::getenv("QUILLO_ADMIN_TOKEN"); env != nullptr) {
    options.admin_token = env;
  }
  if (!copy_to.empty()) {
    const auto copied = quillo::devserver::copySqliteToPostgres(options.db_path, copy_to);
    if (!copied.ok()) {
      spdlog::error("devserver: nothing was moved: {}", copied.error);
      return 1;
    }
    for (const auto& [table, rows] : copied.rows) {
      std::printf("%s\t%lld\n", table.c_str(), static_cast<long long>(rows));
    }
    spdlog::info("devserver: {} moved to PostgreSQL", options.db_path);
    return 0;
  }
  if (report_words) {
    std::string error;
    auto store = quillo::devserver::Store::open(options.db_path, error, options.store);
    if (!store) {
      spdlog::error("devserver: cannot open {}: {}", options.db_path, error);
      return 1;
    }
    const auto listing = quillo::devserver::wordReportsJson(*store, 100000);
    for (const auto& r : listing["reports"]) {
      std::printf("%lld\t%d\t%s\n", static_cast<long long>(r["players"].get<std::int64_t>()),
                  r["level"].get<int>(), r["word"].get<std::string>().c_str());
    }
    return 0;
  }
  if (zone->count() > 0) {
    options.time_page_zone_min = zone_min;
  }
  options.backend.client_statistics = !no_client_stats;
  options.backend.client_writable_statistics.insert(client_stats.begin(), client_stats.end());

  quillo::devserver::DevServer server(std::move(options));
  if (!server.bind()) {
    return 1;
  }
  if (!port_file.empty()) {
    if (std::FILE* f = std::fopen(port_file.c_str(), "w")) {
      std::fprintf(f, "%d\n", server.port());
      std::fclose(f);
    }
  }
  // The signals are taken by a thread of their own (sigwait), so stopping runs
  // outside a signal handler; every thread started later inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::thread waiter([&server, stop_signals] {
    int sig = 0;
    sigwait(&stop_signals, &sig);
    if (sig != 0) {
      spdlog::info("devserver: signal {}; finishing the answers under way", sig);
    }
    server.stop();
  });
  server.run();
  // run() may also end on its own (a failed listener): wake the waiter.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  spdlog::info("devserver: stopped");
  return 0;
}
