#include "dev_server.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include <httplib.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>

#include "bounded_http_server.hpp"
#include "exam_files.hpp"
#include "seed_players.hpp"
#include "title_day.hpp"

namespace quillo::devserver {

namespace {

double nowUtc() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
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
  double limit_sec = options_.request_time_limit_sec;
  if (!(limit_sec > 0.0) || limit_sec > 3600.0) {
    spdlog::warn("devserver: request time limit {} s is out of range; using {} s", limit_sec,
                 DevServerOptions{}.request_time_limit_sec);
    limit_sec = DevServerOptions{}.request_time_limit_sec;
  }
  http_ = std::make_unique<BoundedHttpServer>(
      std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(limit_sec)));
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
  if (options_.exam_dir.empty()) {
    options_.exam_dir = defaultExamDir();
  }
  options_.backend.exam_dir = options_.exam_dir;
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
  if (options_.seed_players > 0) {
    seedPlayers(*store_, options_.seed_players, 1);
  }
  routes();
  adminRoutes();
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
    if (!probe_online_) {
      res.status = 503;
      res.set_content("<html><body>offline</body></html>", "text/html");
      return;
    }
    res.set_content("<html><body>" + options_.probe_marker + "</body></html>", "text/html");
  });
  http.Get("/time", [this](const httplib::Request&, httplib::Response& res) {
    // UTC and the title's zone, whatever the host's clock is set to.
    res.set_content(
        options_.time_page_zone_min
            ? utcTimePageText(
                  options_.backend.now_utc_sec ? options_.backend.now_utc_sec() : nowUtc(),
                  *options_.time_page_zone_min)
            : backend_->timePage(),
        "text/plain");
  });
  http.Get("/version.txt", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(options_.latest_version, "text/plain");
  });
  addExamRoutes(http, options_.exam_dir, [this] { return baseUrl(); });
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

AdminCheck checkAdminRequest(std::string_view remote_addr, std::string_view given_token,
                             std::string_view admin_token) {
  if (admin_token.empty()) {
    return AdminCheck::Disabled;
  }
  const bool loopback = remote_addr == "::1" || remote_addr.starts_with("127.") ||
                        remote_addr.starts_with("::ffff:127.");
  if (!loopback) {
    return AdminCheck::NotLoopback;
  }
  // Every byte is looked at, so the time taken tells nothing of the token.
  unsigned char diff = given_token.size() == admin_token.size() ? 0 : 1;
  for (std::size_t i = 0; i < admin_token.size(); ++i) {
    const char given = i < given_token.size() ? given_token[i] : '\0';
    diff |= static_cast<unsigned char>(given ^ admin_token[i]);
  }
  return diff == 0 ? AdminCheck::Allowed : AdminCheck::BadToken;
}

std::map<std::string, std::string> DevServer::mergeTitleData(
    const std::map<std::string, std::string>& changes) {
  std::lock_guard lock(admin_mutex_);
  // The database holds the title data, so every instance sees the edit.
  auto data = store_->titleData().value_or(std::map<std::string, std::string>{});
  for (const auto& [key, value] : changes) {
    data[key] = value;
  }
  backend_->setTitleData(data);
  return data;
}

void DevServer::adminRoutes() {
  using Handler = std::function<nlohmann::json(const nlohmann::json&, httplib::Response&)>;
  auto admin = [this](const char* path, Handler handler) {
    http_->Post(path, [this, path, handler](const httplib::Request& req, httplib::Response& res) {
      auto reply = [&res](int status, const nlohmann::json& body) {
        res.status = status;
        res.set_content(body.dump(), "application/json");
      };
      switch (checkAdminRequest(req.remote_addr, req.get_header_value("X-Admin-Token"),
                                options_.admin_token)) {
        case AdminCheck::Disabled:
          return reply(404, {{"error", "admin routes are off (no --admin-token)"}});
        case AdminCheck::NotLoopback:
          spdlog::warn("devserver: admin call {} from {} refused: not loopback", path,
                       req.remote_addr);
          return reply(403, {{"error", "admin routes answer loopback only"}});
        case AdminCheck::BadToken:
          spdlog::warn("devserver: admin call {} refused: wrong token", path);
          return reply(401, {{"error", "wrong or missing admin token"}});
        case AdminCheck::Allowed:
          break;
      }
      auto body = nlohmann::json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
      if (body.is_discarded() || !body.is_object()) {
        return reply(400, {{"error", "the body must be a JSON object"}});
      }
      nlohmann::json answer = handler(body, res);
      if (res.status == -1 || res.status == 0) {
        res.status = 200;
      }
      spdlog::info("devserver: admin {} -> {}", path, res.status);
      reply(res.status, answer);
    });
  };
  // {key: text, ...}: merged into the title data.
  admin("/admin/title-data", [this](const nlohmann::json& body, httplib::Response& res) {
    std::map<std::string, std::string> changes;
    for (const auto& [key, value] : body.items()) {
      if (!value.is_string() && !value.is_number_integer()) {
        res.status = 400;
        return nlohmann::json{{"error", "title data values are texts or whole numbers"},
                              {"key", key}};
      }
      changes[key] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return nlohmann::json{{"Data", mergeTitleData(changes)}};
  });
  // {name}: a new version of the statistic; its board starts empty.
  admin("/admin/reset-statistic", [this](const nlohmann::json& body, httplib::Response& res) {
    auto name = body.find("name");
    if (name == body.end() || !name->is_string() || name->get<std::string>().empty()) {
      res.status = 400;
      return nlohmann::json{{"error", "name is required"}};
    }
    store_->resetStatistic(name->get<std::string>());
    return nlohmann::json{{"name", *name},
                          {"version", store_->statisticVersion(name->get<std::string>())}};
  });
  // {period?}: a new league period for everyone: the period number in the
  // title data (the next one when not given) and an empty league board.
  admin("/admin/league-period", [this](const nlohmann::json& body, httplib::Response& res) {
    std::int64_t period = 0;
    if (auto p = body.find("period"); p != body.end()) {
      if (!p->is_number_integer() || p->get<std::int64_t>() < 1 ||
          p->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
        res.status = 400;
        return nlohmann::json{{"error", "period must be a whole number from 1"}};
      }
      period = p->get<std::int64_t>();
    } else {
      const auto data = store_->titleData().value_or(std::map<std::string, std::string>{});
      auto current = data.find("LeaguePeriodNumber");
      std::int64_t now = 0;
      if (current != data.end()) {
        auto [end, ec] = std::from_chars(current->second.data(),
                                         current->second.data() + current->second.size(), now);
        if (ec != std::errc() || end != current->second.data() + current->second.size()) {
          now = 0;
        }
      }
      period = now + 1;
    }
    store_->resetStatistic(kLeagueStat);
    mergeTitleData({{"LeaguePeriodNumber", std::to_string(period)}});
    return nlohmann::json{{"LeaguePeriodNumber", std::to_string(period)},
                          {"version", store_->statisticVersion(kLeagueStat)}};
  });
  // {count}: made-up players on both boards.
  admin("/admin/players", [this](const nlohmann::json& body, httplib::Response& res) {
    auto count = body.find("count");
    if (count == body.end() || !count->is_number_integer() || count->get<int>() < 1 ||
        count->get<int>() > 10000) {
      res.status = 400;
      return nlohmann::json{{"error", "count must be a whole number from 1 to 10000"}};
    }
    const auto seed = static_cast<std::uint32_t>(body.value("seed", 1));
    return nlohmann::json{{"created", seedPlayers(*store_, count->get<int>(), seed)},
                          {"players", store_->playerCount()}};
  });
  // {count?}: the reported words, most-reported first.
  admin("/admin/word-reports", [this](const nlohmann::json& body, httplib::Response& res) {
    std::int64_t count = 1000;
    if (auto c = body.find("count"); c != body.end()) {
      if (!c->is_number_integer() || c->get<std::int64_t>() < 1 ||
          c->get<std::int64_t>() > 100000) {
        res.status = 400;
        return nlohmann::json{{"error", "count must be a whole number from 1 to 100000"}};
      }
      count = c->get<std::int64_t>();
    }
    return wordReportsJson(*store_, static_cast<std::int32_t>(count));
  });
  // {online}: the probe page answers with its marker, or as a broken network would.
  admin("/admin/probe", [this](const nlohmann::json& body, httplib::Response& res) {
    auto online = body.find("online");
    if (online == body.end() || !online->is_boolean()) {
      res.status = 400;
      return nlohmann::json{{"error", "online must be true or false"}};
    }
    probe_online_ = online->get<bool>();
    return nlohmann::json{{"online", probe_online_.load()}};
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

nlohmann::json wordReportsJson(Store& store, std::int32_t count) {
  nlohmann::json list = nlohmann::json::array();
  for (const WordReportCount& r : store.wordReports(count)) {
    list.push_back({{"word", r.word}, {"level", r.level}, {"players", r.players}});
  }
  return nlohmann::json{{"reports", std::move(list)}};
}

}  // namespace quillo::devserver
