#include "dev_server.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include "exam_files.hpp"

namespace quillo::devserver {

namespace {

double nowUtc() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

int hostZoneOffsetSec(double utc_sec) {
  auto t = static_cast<std::time_t>(utc_sec);
  std::tm local{};
  localtime_r(&t, &local);
  return static_cast<int>(local.tm_gmtoff);
}

}  // namespace

std::string timePageText(double utc_sec, int zone_offset_sec) {
  auto t = static_cast<std::time_t>(std::floor(utc_sec)) + zone_offset_sec;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d/%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

std::optional<std::map<std::string, std::string>> loadTitleData(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    spdlog::error("devserver: cannot read title data file {}", path);
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    spdlog::error("devserver: title data file {} is not a JSON object", path);
    return std::nullopt;
  }
  std::map<std::string, std::string> data;
  for (const auto& [key, value] : j.items()) {
    data[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return data;
}

DevServer::DevServer(DevServerOptions options) : options_(std::move(options)) {}

DevServer::~DevServer() {
  stop();
}

std::string DevServer::baseUrl() const {
  return "http://" + options_.host + ":" + std::to_string(port_);
}

bool DevServer::bind() {
  std::string error;
  if (!options_.ticket_key_file.empty()) {
    auto key = loadTicketKey(options_.ticket_key_file);
    if (!key) {
      return false;
    }
    options_.backend.ticket_key = std::move(*key);
  }
  store_ = Store::open(options_.db_path, error, options_.store);
  if (!store_) {
    // The URI may carry a password: name only the kind of database.
    spdlog::error("devserver: cannot open database {}: {}",
                  Store::isPostgresLocation(options_.db_path) ? "(PostgreSQL)" : options_.db_path,
                  error);
    return false;
  }
  if (!options_.title_data_path.empty()) {
    if (auto data = loadTitleData(options_.title_data_path)) {
      options_.backend.title_data = std::move(*data);
    }
  }
  http_ = std::make_unique<httplib::Server>();
  int threads = std::max(1, options_.threads);
  // Each keep-alive connection holds a worker, so the pool must cover the clients.
  http_->new_task_queue = [threads] {
    return new httplib::ThreadPool(static_cast<size_t>(threads));
  };
  http_->set_keep_alive_max_count(1000);
  if (options_.answer_delay_ms > 0) {
    const auto delay = std::chrono::milliseconds(options_.answer_delay_ms);
    http_->set_pre_routing_handler([delay](const httplib::Request&, httplib::Response&) {
      std::this_thread::sleep_for(delay);
      return httplib::Server::HandlerResponse::Unhandled;
    });
  }
  // Headers and body go out in separate writes; without this each answer waits
  // for the peer's delayed acknowledgement (about 40 ms).
  http_->set_tcp_nodelay(true);
  http_->set_payload_max_length(options_.backend.max_body_bytes);
  http_->set_read_timeout(10, 0);
  http_->set_write_timeout(10, 0);
  // The library listens with a backlog of 5, which drops connections when many
  // players arrive at once; the listening socket is caught here to widen it.
  int listen_fd = -1;
  http_->set_socket_options([&listen_fd](int sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listen_fd = sock;
  });
  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.host);
  } else if (http_->bind_to_port(options_.host, options_.port)) {
    port_ = options_.port;
  } else {
    port_ = -1;
  }
  if (port_ <= 0) {
    spdlog::error("devserver: cannot listen on {}:{}", options_.host, options_.port);
    return false;
  }
  if (listen_fd >= 0) {
    ::listen(listen_fd, 1024);
  }
  // Title data may name files on this server, whose port is only known now.
  if (options_.backend.server_url.empty()) {
    options_.backend.server_url = baseUrl();
  }
  try {
    backend_ = std::make_unique<Backend>(*store_, options_.backend);
  } catch (const std::exception& e) {
    spdlog::error("devserver: cannot set up the backend: {}", e.what());
    return false;
  }
  routes();
  spdlog::info("devserver: listening on {}", baseUrl());
  return true;
}

void DevServer::routes() {
  auto& http = *http_;
  http.Post(R"(/Client/([A-Za-z]+))", [this](const httplib::Request& req, httplib::Response& res) {
    bool as_success = req.get_header_value("X-ReportErrorAsSuccess") == "true";
    ApiReply reply =
        backend_->handle(req.matches[1].str(), req.body, req.get_header_value("Content-Type"),
                         req.get_header_value("X-Authorization"), as_success);
    res.status = reply.http_status;
    res.set_content(reply.body, "application/json");
  });
  http.Get("/net/status", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body>" + options_.probe_marker + "</body></html>", "text/html");
  });
  http.Get("/time", [this](const httplib::Request&, httplib::Response& res) {
    double now = options_.backend.now_utc_sec ? options_.backend.now_utc_sec() : nowUtc();
    int zone =
        options_.time_page_zone_min ? *options_.time_page_zone_min * 60 : hostZoneOffsetSec(now);
    res.set_content(timePageText(now, zone), "text/plain");
  });
  http.Get("/version.txt", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(options_.latest_version, "text/plain");
  });
  addExamRoutes(http, options_.exam_dir.empty() ? QUILLO_DEVSERVER_EXAM_DIR : options_.exam_dir,
                [this] { return baseUrl(); });
  if (!options_.static_dir.empty() && !http.set_mount_point("/files", options_.static_dir)) {
    spdlog::warn("devserver: static folder {} not found; /files is not served",
                 options_.static_dir);
  }
  // Errors that never reached a handler (unknown path, oversized body) still get
  // the backend's envelope on API paths.
  http.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!req.path.starts_with("/Client/") || !res.body.empty()) {
      return;  // the call's own envelope stays
    }
    bool as_success = req.get_header_value("X-ReportErrorAsSuccess") == "true";
    ApiReply reply =
        res.status == 413
            ? Backend::httpError(413, "InvalidRequest", 1071, "Request body too large", as_success)
            : Backend::httpError(res.status, "InvalidAPIEndpoint", 1131, "No such API", as_success);
    res.status = reply.http_status;
    res.set_content(reply.body, "application/json");
  });
}

void DevServer::run() {
  if (http_) {
    http_->listen_after_bind();
  }
}

bool DevServer::start() {
  if (!bind()) {
    return false;
  }
  thread_ = std::thread([this] { run(); });
  // stop() only reaches a server that runs, so do not hand back one that might not yet.
  for (int i = 0; i < 5000 && !http_->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void DevServer::stop() {
  if (http_) {
    http_->stop();
  }
  if (thread_.joinable()) {
    thread_.join();
  }
}

}  // namespace quillo::devserver
