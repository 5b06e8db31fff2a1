#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

// A PostgreSQL server of its own in a temporary folder, reached only through a
// Unix socket in that folder, for tests and benchmarks. Run as `nobody` when
// the caller is root (the server refuses root). It dies with the process that
// started it, even one that crashes. No network port is opened.
class PrivatePostgres {
 public:
  // `durable`: flushes every commit to disk as a production server does (for
  // benchmarks); otherwise skips flushing, which tests do not need.
  explicit PrivatePostgres(bool durable = false) : durable_(durable) { start(); }
  ~PrivatePostgres() { stop(); }
  PrivatePostgres(const PrivatePostgres&) = delete;
  PrivatePostgres& operator=(const PrivatePostgres&) = delete;

  bool ok() const { return pid_ > 0; }
  // Why it is not running (for a skipped test's message).
  const std::string& reason() const { return reason_; }
  const std::filesystem::path& dir() const { return dir_; }

  // The server's own database, as a PostgreSQL URI.
  std::string uri(const std::string& extra = {}) const {
    return "postgresql:///postgres?host=" + dir_.string() + "&port=" + std::to_string(kPort) +
           "&user=quillo" + extra;
  }

  // A URI whose tables start empty: a schema of its own, first on the search path.
  std::string freshDatabase() {
    static std::atomic<int> counter{0};
    const std::string schema = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    if (!sql("CREATE SCHEMA " + schema)) {
      return {};
    }
    return uri("&options=-csearch_path%3D" + schema);
  }

  // Runs SQL text on the server's own database; false when it failed.
  bool sql(const std::string& text) const {
    PGconn* c = PQconnectdb(uri().c_str());
    bool good = PQstatus(c) == CONNECTION_OK;
    if (good) {
      PGresult* r = PQexec(c, text.c_str());
      good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
      PQclear(r);
    }
    PQfinish(c);
    return good;
  }

  // The newest installed server's program folder; empty when there is none.
  static std::filesystem::path binDir() {
    if (const char* env = std::getenv("QUILLO_PG_BIN"); env != nullptr && *env != '\0') {
      return env;
    }
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
      if (std::filesystem::exists(e.path() / "bin" / "postgres")) {
        found.push_back(e.path() / "bin");
      }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      return std::atoi(a.parent_path().filename().c_str()) <
             std::atoi(b.parent_path().filename().c_str());
    });
    return found.empty() ? std::filesystem::path() : found.back();
  }

 private:
  static constexpr int kPort = 5432;  // names the socket file only

  void start() {
    const auto bin = binDir();
    if (bin.empty()) {
      reason_ = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/postgres)";
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-pg-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      reason_ = "cannot make a temporary folder";
      return;
    }
    dir_ = pattern;
    if (::geteuid() == 0) {
      const passwd* pw = ::getpwnam("nobody");
      if (pw == nullptr) {
        reason_ = "running as root and there is no user nobody to run PostgreSQL as";
        return;
      }
      uid_ = pw->pw_uid;
      gid_ = pw->pw_gid;
      if (::chown(dir_.c_str(), uid_, gid_) != 0) {
        reason_ = "cannot hand the temporary folder to nobody";
        return;
      }
    }
    const auto data = dir_ / "data";
    const auto log = dir_ / "server.log";
    int rc = run({(bin / "initdb").string(), "-D", data.string(), "-U", "quillo", "-A", "trust",
                  "-E", "UTF8", "--locale=C", "--no-sync"},
                 log, true);
    if (rc != 0) {
      reason_ = "initdb failed (" + std::to_string(rc) + "): " + tail(log);
      return;
    }
    std::vector<std::string> args = {
        (bin / "postgres").string(), "-D", data.string(),       "-k", dir_.string(),         "-p",
        std::to_string(kPort),       "-c", "listen_addresses=", "-c", "max_connections=300", "-c",
        "shared_buffers=256MB"};
    if (!durable_) {
      // Durability is not under test there; no flushing keeps the suite fast.
      for (const char* setting : {"fsync=off", "synchronous_commit=off", "full_page_writes=off"}) {
        args.push_back("-c");
        args.push_back(setting);
      }
    }
    pid_ = spawn(args, log);
    if (pid_ <= 0) {
      reason_ = "cannot start postgres";
      pid_ = -1;
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PQping(uri().c_str()) != PQPING_OK) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_ ||
          std::chrono::steady_clock::now() > deadline) {
        reason_ = "postgres did not come up: " + tail(log);
        stop();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGINT);  // fast shutdown
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      int status = 0;
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      pid_ = -1;
    }
    if (!dir_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(dir_, ec);
      dir_.clear();
    }
  }

  // Starts a program as the server's user, output to the log; its pid.
  pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& log) const {
    std::vector<char*> argv;
    for (const auto& a : args) {
      argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out >= 0 && uid_ != 0) {
      (void)::fchown(out, uid_, gid_);
    }
    const pid_t parent = ::getpid();
    const bool drop = ::geteuid() == 0;
    const uid_t uid = uid_;
    const gid_t gid = gid_;
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Only async-signal-safe calls between fork and exec.
      if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
      }
      if (drop && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
        ::_exit(126);
      }
      // After the user change, which would clear it: an immediate shutdown
      // when the test process goes, however it goes.
      ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
      if (::getppid() != parent) {
        ::_exit(125);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    if (out >= 0) {
      ::close(out);
    }
    return pid;
  }

  int run(const std::vector<std::string>& args, const std::filesystem::path& log, bool wait) const {
    const pid_t pid = spawn(args, log);
    if (pid <= 0 || !wait) {
      return pid <= 0 ? -1 : 0;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  static std::string tail(const std::filesystem::path& log) {
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    return s.size() > 600 ? s.substr(s.size() - 600) : s;
  }

  bool durable_ = false;
  std::filesystem::path dir_;
  std::string reason_;
  pid_t pid_ = -1;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace testsupport
