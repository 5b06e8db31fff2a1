#include "dev_server.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include "exam_files.hpp"
#include "http_front.hpp"
#include "seed_players.hpp"
#include "title_day.hpp"
#include "web_root.hpp"

namespace quillo::devserver {

namespace {

// Paths of the API and the host pages, which a web root's files never shadow.
bool reservedPath(const std::string& path) {
  return path.starts_with("/Client/") || path.starts_with("/admin/") ||
         path.starts_with("/exam/") || path.starts_with("/files/");
}

// Keeps the fraction of a second; used when the options bring no clock of their own.
double nowUtc() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string timePageText(double utc_sec, int zone_offset_sec) {
  // The zone is added before the split into fields, so gmtime_r yields local wall-clock time
  // without asking the host's zone: 0 with an offset of 7200 gives 1970-01-01/02:00:00. Floor
  // keeps times before 1970 on the right second: -0.5 becomes -1, not 0.
  auto t = static_cast<std::time_t>(std::floor(utc_sec)) + zone_offset_sec;
  std::tm tm{};
  gmtime_r(&t, &tm);
  // Six ints of at most 11 characters, five separators and the terminator need 72 bytes, so the
  // text cannot be cut short.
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
  // With exceptions turned off, malformed or empty text comes back as a discarded value, which the
  // next test catches.
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    spdlog::error("devserver: title data file {} is not a JSON object", path);
    return std::nullopt;
  }
  std::map<std::string, std::string> data;
  for (const auto& [key, value] : j.items()) {
    // Texts lose their JSON quotes, while other values keep their JSON form: "x" is stored as x, 5
    // as 5 and [1, 2] as [1,2].
    data[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return data;
}

DevServer::DevServer(DevServerOptions options) : options_(std::move(options)) {}

// The thread must be joined before the members go: its handlers use them, and destroying a
// joinable std::thread ends the program.
DevServer::~DevServer() {
  stop();
}

// The port is known only after bind(); until then port_ is 0.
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
  {
    std::string origin_error;
    auto origins = CrossOrigin::parse(options_.allow_origins, origin_error);
    if (!origins) {
      spdlog::error("devserver: --allow-origin: {}", origin_error);
      return false;
    }
    cross_origin_ = std::move(*origins);
  }
  if (!options_.web_root.empty()) {
    web_root_ = std::make_unique<WebRoot>(options_.web_root, options_.cross_origin_isolation);
    if (!web_root_->usable()) {
      return false;
    }
    spdlog::info("devserver: serving the web game from {}{}", options_.web_root,
                 options_.cross_origin_isolation ? " (cross-origin isolated)" : "");
  }
  if (!options_.static_dir.empty()) {
    if (std::filesystem::is_directory(options_.static_dir)) {
      static_files_ = std::make_unique<WebRoot>(options_.static_dir, false);
    } else {
      spdlog::warn("devserver: static folder {} not found; /files is not served",
                   options_.static_dir);
    }
  }
  if (options_.access_log != "" && options_.access_log != "off") {
    try {
      access_log_ = spdlog::basic_logger_mt(
          "access-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)), options_.access_log);
      access_log_->set_pattern("%Y-%m-%dT%H:%M:%S.%e %v");
      access_log_->flush_on(spdlog::level::info);
    } catch (const std::exception& e) {
      spdlog::error("devserver: cannot open the access log {}: {}", options_.access_log, e.what());
      return false;
    }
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
  auto millis = [](double sec) {
    return std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(sec));
  };
  HttpFrontOptions front;
  front.host = options_.host;
  front.port = options_.port;
  front.io_threads = std::max(1, options_.io_threads);
  const bool postgres = Store::isPostgresLocation(options_.db_path);
  front.workers = options_.threads > 0 ? options_.threads
                  : postgres           ? std::max(1, options_.store.connections)
                                       : 4;
  front.max_connections = std::max(1, options_.max_connections);
  front.request_limit = millis(limit_sec);
  front.idle_limit = millis(std::clamp(options_.idle_timeout_sec, 0.1, 3600.0));
  front.max_body_bytes = options_.backend.max_body_bytes;
  http_ = std::make_unique<HttpFront>(
      front, [this](const HttpRequest& req) { return quickAnswer(req); },
      [this](const HttpRequest& req) { return answer(req); },
      [this](const HttpRequest& req, const HttpAnswer& a, double sec) { logAccess(req, a, sec); },
      metrics_);
  if (std::string bind_error; !http_->bind(bind_error)) {
    spdlog::error("devserver: cannot listen on {}:{}: {}", options_.host, options_.port,
                  bind_error);
    port_ = -1;
    return false;
  }
  port_ = http_->port();
  metrics_.addGauge("quillo_worker_pool_size", "Workers that run store calls.",
                    [w = front.workers] { return static_cast<double>(w); });
  metrics_.addGauge("quillo_worker_pool_busy", "Workers running a request now.",
                    [this] { return static_cast<double>(http_->busyWorkers()); });
  metrics_.addGauge("quillo_worker_queue_depth", "Requests waiting for a worker.",
                    [this] { return static_cast<double>(http_->queuedRequests()); });
  metrics_.addGauge(
      "quillo_db_pool_connections", "Connections the store keeps to its database.",
      [n = postgres ? options_.store.connections : 1] { return static_cast<double>(n); });
  if (options_.exam_dir.empty()) {
    options_.exam_dir = defaultExamDir();
  }
  options_.backend.exam_dir = options_.exam_dir;
  exam_dir_ = options_.exam_dir;
  exam_usable_ = examFolderUsable(exam_dir_);
  // Title data may name files on this server, whose port is only known now.
  if (options_.backend.server_url.empty()) {
    options_.backend.server_url = baseUrl();
  }
  // The game's page served from here is opened as localhost while the title
  // data names this server's files at 127.0.0.1: the same server under its
  // other loopback name is not a foreign page.
  if (web_root_ && (options_.host == "127.0.0.1" || options_.host == "localhost")) {
    std::vector<std::string> own = options_.allow_origins;
    own.push_back("http://localhost:" + std::to_string(port_));
    own.push_back("http://127.0.0.1:" + std::to_string(port_));
    std::string ignored;
    if (auto origins = CrossOrigin::parse(own, ignored)) {
      cross_origin_ = std::move(*origins);
    }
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
  spdlog::info("devserver: listening on {} ({} workers, {} I/O threads)", baseUrl(), front.workers,
               front.io_threads);
  return true;
}

void DevServer::addCrossOriginHeaders(const HttpRequest& req, HttpAnswer& answer) const {
  // The admin routes never answer a page from elsewhere.
  if (req.path.starts_with("/admin/")) {
    return;
  }
  for (auto& header : cross_origin_.answerHeaders(req.header("Origin"))) {
    answer.headers.push_back(std::move(header));
  }
}

std::optional<HttpAnswer> DevServer::quickAnswer(const HttpRequest& req) {
  auto text = [](int status, std::string body, std::string type = "text/plain; charset=utf-8") {
    return HttpAnswer{status, std::move(type), std::move(body), {}, 0, {}};
  };
  std::optional<HttpAnswer> a;
  const bool get = req.method == "GET" || req.method == "HEAD";
  if (req.method == "OPTIONS") {
    a = req.path.starts_with("/admin/")
            ? CrossOrigin{}.preflight("", "", "")
            : cross_origin_.preflight(req.header("Origin"),
                                      req.header("Access-Control-Request-Method"),
                                      req.header("Access-Control-Request-Headers"));
    a->delay_ms = std::max(0, options_.answer_delay_ms);
    return a;  // its headers are the preflight's own
  }
  if (!get) {
    return std::nullopt;
  }
  if (req.path == "/health") {
    a = text(200, "ok\n");
  } else if (req.path == "/metrics") {
    a = text(200, metrics_.text(), "text/plain; version=0.0.4; charset=utf-8");
  } else if (req.path == "/net/status") {
    a = probe_online_
            ? text(200, "<html><body>" + options_.probe_marker + "</body></html>", "text/html")
            : text(503, "<html><body>offline</body></html>", "text/html");
  } else if (req.path == "/version.txt") {
    a = text(200, options_.latest_version, "text/plain");
  } else {
    return std::nullopt;
  }
  a->delay_ms = std::max(0, options_.answer_delay_ms);
  addCrossOriginHeaders(req, *a);
  return a;
}

HttpAnswer DevServer::answer(const HttpRequest& req) {
  HttpAnswer a;
  const bool get = req.method == "GET" || req.method == "HEAD";
  if (req.path.starts_with("/Client/")) {
    a = apiAnswer(req, std::string_view(req.path).substr(8));
  } else if (req.path.starts_with("/admin/")) {
    a = adminAnswer(req);
  } else if (req.body_too_large) {
    a = HttpAnswer{413, "text/plain; charset=utf-8", "request body too large\n", {}, 0, {}};
  } else if (get && req.path == "/ready") {
    a = readyAnswer();
  } else if (get && req.path == "/time") {
    // UTC and the title's zone (read from the database), whatever the host's clock is set to.
    a = HttpAnswer{
        200,
        "text/plain",
        options_.time_page_zone_min
            ? utcTimePageText(
                  options_.backend.now_utc_sec ? options_.backend.now_utc_sec() : nowUtc(),
                  *options_.time_page_zone_min)
            : backend_->timePage(),
        {},
        0,
        {}};
  } else if (auto exam = exam_usable_ ? examAnswer(exam_dir_, req, baseUrl()) : std::nullopt) {
    a = std::move(*exam);
  } else if (get && static_files_ && req.path.starts_with("/files/")) {
    a = static_files_->serve(std::string_view(req.path).substr(6), req.header("If-None-Match"));
  } else if (get && web_root_ && !reservedPath(req.path)) {
    a = web_root_->serve(req.path, req.header("If-None-Match"));
  } else {
    a = HttpAnswer{404, "text/plain; charset=utf-8", "not found\n", {}, 0, {}};
  }
  a.delay_ms = std::max(a.delay_ms, options_.answer_delay_ms);
  addCrossOriginHeaders(req, a);
  return a;
}

HttpAnswer DevServer::readyAnswer() {
  // A small read through the store's pool: what a player's call would need.
  bool ready = false;
  try {
    ready = store_->titleData().has_value();
  } catch (const std::exception& e) {
    spdlog::warn("devserver: not ready: {}", e.what());
  }
  return ready
             ? HttpAnswer{200, "text/plain; charset=utf-8", "ready\n", {}, 0, {}}
             : HttpAnswer{503, "text/plain; charset=utf-8", "database not answering\n", {}, 0, {}};
}

HttpAnswer DevServer::apiAnswer(const HttpRequest& req, std::string_view call) {
  const bool as_success = req.header("X-ReportErrorAsSuccess") == "true";
  const bool plain_name = !call.empty() && std::all_of(call.begin(), call.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
  ApiReply reply;
  if (req.body_too_large) {
    reply = Backend::httpError(413, "InvalidRequest", 1071, "Request body too large", as_success);
  } else if (req.method != "POST" || !plain_name) {
    reply = Backend::httpError(404, "InvalidAPIEndpoint", 1131, "No such API", as_success);
  } else {
    reply = backend_->handle(call, req.body, req.header("Content-Type"),
                             req.header("X-Authorization"), as_success);
  }
  HttpAnswer a{reply.http_status, "application/json", std::move(reply.body), {}, 0, {}};
  // For the access log only: the ticket's player, or the one a login names. The
  // ticket itself is never logged.
  const std::string ticket = req.header("X-Authorization");
  if (!ticket.empty()) {
    a.player_id = ticket.substr(0, std::min<std::size_t>(ticket.find('-'), 32));
  } else if (call.starts_with("Login") || call == "RegisterPlayFabUser") {
    constexpr std::string_view kKey = "\"PlayFabId\":\"";
    if (auto at = a.body.find(kKey); at != std::string::npos) {
      const auto from = at + kKey.size();
      const auto to = a.body.find('"', from);
      if (to != std::string::npos && to - from <= 32) {
        a.player_id = a.body.substr(from, to - from);
      }
    }
  }
  return a;
}

void DevServer::logAccess(const HttpRequest& req, const HttpAnswer& a, double seconds) {
  const std::string route = FrontMetrics::routeLabel(req.method, req.path, a.status);
  metrics_.record(route, a.status, seconds);
  if (options_.access_log == "off") {
    return;
  }
  // The route, never the query or a header: they may carry tickets.
  const std::string line =
      fmt::format("access: {} {} {} {:.1f}ms player={} from={}", req.method, route, a.status,
                  seconds * 1000.0, a.player_id.empty() ? "-" : a.player_id, req.remote_addr);
  if (access_log_) {
    access_log_->info(line);
  } else {
    spdlog::info(line);
  }
}

// The order matters. An empty admin token has to be caught first, because a missing header also
// reads as empty and would match it. The address comes next, so a remote caller is refused before
// its token is compared.
AdminCheck checkAdminRequest(std::string_view remote_addr, std::string_view given_token,
                             std::string_view admin_token) {
  if (admin_token.empty()) {
    return AdminCheck::Disabled;
  }
  // A socket serving both IP versions reports IPv4 peers in the mapped form, as ::ffff:127.0.0.1.
  const bool loopback = remote_addr == "::1" || remote_addr.starts_with("127.") ||
                        remote_addr.starts_with("::ffff:127.");
  if (!loopback) {
    return AdminCheck::NotLoopback;
  }
  // Every byte is looked at, so the time taken tells nothing of the token.
  unsigned char diff = given_token.size() == admin_token.size() ? 0 : 1;
  // The number of rounds depends on the configured token alone, and missing bytes count as zero.
  // For the token "abc", "abcd" passes all three rounds but is refused because diff started at 1
  // for the length.
  for (std::size_t i = 0; i < admin_token.size(); ++i) {
    const char given = i < given_token.size() ? given_token[i] : '\0';
    diff |= static_cast<unsigned char>(given ^ admin_token[i]);
  }
  return diff == 0 ? AdminCheck::Allowed : AdminCheck::BadToken;
}

std::map<std::string, std::string> DevServer::mergeTitleData(
    const std::map<std::string, std::string>& changes) {
  // Reading, merging and writing back must be one step: two edits at once could otherwise start
  // from the same data, and the later would drop the earlier one's keys.
  std::lock_guard lock(admin_mutex_);
  // The database holds the title data, so every instance sees the edit.
  auto data = store_->titleData().value_or(std::map<std::string, std::string>{});
  // Given keys are added or replaced and the others stay: {a:1, b:2} with {b:3, c:4} gives {a:1,
  // b:3, c:4}. No key can be removed this way.
  for (const auto& [key, value] : changes) {
    data[key] = value;
  }
  backend_->setTitleData(data);
  return data;
}

HttpAnswer DevServer::adminAnswer(const HttpRequest& req) {
  int status = 200;
  auto reply = [&status](int code, const nlohmann::json& body) {
    status = code;
    return HttpAnswer{code, "application/json", body.dump(), {}, 0, {}};
  };
  const std::string path = req.path;
  if (req.method != "POST") {
    return reply(404, {{"error", "admin routes take POST"}});
  }
  switch (checkAdminRequest(req.remote_addr, req.header("X-Admin-Token"), options_.admin_token)) {
    case AdminCheck::Disabled:
      return reply(404, {{"error", "admin routes are off (no admin token)"}});
    case AdminCheck::NotLoopback:
      spdlog::warn("devserver: admin call {} from {} refused: not loopback", path, req.remote_addr);
      return reply(403, {{"error", "admin routes answer loopback only"}});
    case AdminCheck::BadToken:
      spdlog::warn("devserver: admin call {} refused: wrong token", path);
      return reply(401, {{"error", "wrong or missing admin token"}});
    case AdminCheck::Allowed:
      break;
  }
  if (req.body_too_large) {
    return reply(413, {{"error", "the body is too large"}});
  }
  auto body = nlohmann::json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    return reply(400, {{"error", "the body must be a JSON object"}});
  }
  nlohmann::json answer;
  if (path == "/admin/title-data") {
    answer = adminTitleData(body, status);
  } else if (path == "/admin/reset-statistic") {
    answer = adminResetStatistic(body, status);
  } else if (path == "/admin/league-period") {
    answer = adminLeaguePeriod(body, status);
  } else if (path == "/admin/players") {
    answer = adminPlayers(body, status);
  } else if (path == "/admin/word-reports") {
    answer = adminWordReports(body, status);
  } else if (path == "/admin/probe") {
    answer = adminProbe(body, status);
  } else {
    return reply(404, {{"error", "no such admin route"}});
  }
  spdlog::info("devserver: admin {} -> {}", path, status);
  return reply(status, answer);
}

// {key: text, ...}: merged into the title data.
nlohmann::json DevServer::adminTitleData(const nlohmann::json& body, int& status) {
  std::map<std::string, std::string> changes;
  for (const auto& [key, value] : body.items()) {
    if (!value.is_string() && !value.is_number_integer()) {
      status = 400;
      return nlohmann::json{{"error", "title data values are texts or whole numbers"},
                            {"key", key}};
    }
    changes[key] = value.is_string() ? value.get<std::string>() : value.dump();
  }
  return nlohmann::json{{"Data", mergeTitleData(changes)}};
}
// {name}: a new version of the statistic; its board starts empty.
nlohmann::json DevServer::adminResetStatistic(const nlohmann::json& body, int& status) {
  auto name = body.find("name");
  if (name == body.end() || !name->is_string() || name->get<std::string>().empty()) {
    status = 400;
    return nlohmann::json{{"error", "name is required"}};
  }
  store_->resetStatistic(name->get<std::string>());
  return nlohmann::json{{"name", *name},
                        {"version", store_->statisticVersion(name->get<std::string>())}};
}
// {period?}: a new league period for everyone: the period number in the
// title data (the next one when not given) and an empty league board.
nlohmann::json DevServer::adminLeaguePeriod(const nlohmann::json& body, int& status) {
  std::int64_t period = 0;
  if (auto p = body.find("period"); p != body.end()) {
    if (!p->is_number_integer() || p->get<std::int64_t>() < 1 ||
        p->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
      status = 400;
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
}
// {count}: made-up players on both boards.
nlohmann::json DevServer::adminPlayers(const nlohmann::json& body, int& status) {
  auto count = body.find("count");
  if (count == body.end() || !count->is_number_integer() || count->get<int>() < 1 ||
      count->get<int>() > 10000) {
    status = 400;
    return nlohmann::json{{"error", "count must be a whole number from 1 to 10000"}};
  }
  const auto seed = static_cast<std::uint32_t>(body.value("seed", 1));
  return nlohmann::json{{"created", seedPlayers(*store_, count->get<int>(), seed)},
                        {"players", store_->playerCount()}};
}
// {count?}: the reported words, most-reported first.
nlohmann::json DevServer::adminWordReports(const nlohmann::json& body, int& status) {
  std::int64_t count = 1000;
  if (auto c = body.find("count"); c != body.end()) {
    if (!c->is_number_integer() || c->get<std::int64_t>() < 1 || c->get<std::int64_t>() > 100000) {
      status = 400;
      return nlohmann::json{{"error", "count must be a whole number from 1 to 100000"}};
    }
    count = c->get<std::int64_t>();
  }
  return wordReportsJson(*store_, static_cast<std::int32_t>(count));
}
// {online}: the probe page answers with its marker, or as a broken network would.
nlohmann::json DevServer::adminProbe(const nlohmann::json& body, int& status) {
  auto online = body.find("online");
  if (online == body.end() || !online->is_boolean()) {
    status = 400;
    return nlohmann::json{{"error", "online must be true or false"}};
  }
  probe_online_ = online->get<bool>();
  return nlohmann::json{{"online", probe_online_.load()}};
}

void DevServer::run() {
  if (http_) {
    http_->run();
  }
}

bool DevServer::start() {
  if (!bind()) {
    return false;
  }
  thread_ = std::thread([this] { run(); });
  // stop() only reaches a server that runs, so do not hand back one that might not yet.
  for (int i = 0; i < 5000 && !http_->running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The server has to be told to stop before the join, because run() returns only then. A repeated
// call, as from the destructor, finds no thread left to join. Do not call this from a route
// handler: the listening thread waits for its workers, and that worker would be waiting for it.
void DevServer::stop() {
  if (http_) {
    http_->stop();
  }
  if (thread_.joinable()) {
    thread_.join();
  }
}

nlohmann::json wordReportsJson(Store& store, std::int32_t count) {
  // Starting from an explicit array makes an empty result [] and not null.
  nlohmann::json list = nlohmann::json::array();
  for (const WordReportCount& r : store.wordReports(count)) {
    list.push_back({{"word", r.word}, {"level", r.level}, {"players", r.players}});
  }
  return nlohmann::json{{"reports", std::move(list)}};
}

}  // namespace quillo::devserver
