#include "front_metrics.hpp"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace quillo::devserver {

void FrontMetrics::record(const std::string& route, int status, double seconds) {
  std::lock_guard lock(mutex_);
  ++requests_[{route, status}];
  Series& s = latency_[route];
  ++s.count;
  s.sum += seconds;
  for (std::size_t i = 0; i < kBuckets.size(); ++i) {
    if (seconds <= kBuckets[i]) {
      ++s.buckets[i];
    }
  }
}

void FrontMetrics::addGauge(std::string name, std::string help, std::function<double()> read) {
  std::lock_guard lock(mutex_);
  gauges_.push_back({std::move(name), std::move(help), std::move(read)});
}

std::string FrontMetrics::routeLabel(std::string_view method, std::string_view path, int status) {
  if (method == "OPTIONS") {
    return "preflight";
  }
  if (path.starts_with("/Client/")) {
    const std::string_view call = path.substr(8);
    const bool plain =
        !call.empty() && call.size() <= 40 &&
        std::all_of(call.begin(), call.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
    // Unknown names would make a label per guess.
    return plain && status != 404 ? std::string(path) : "/Client/other";
  }
  for (std::string_view page :
       {"/health", "/ready", "/metrics", "/time", "/net/status", "/version.txt"}) {
    if (path == page) {
      return std::string(page);
    }
  }
  for (std::string_view family : {"/exam/", "/files/", "/admin/"}) {
    if (path.starts_with(family)) {
      return std::string(family);
    }
  }
  return "web";
}

std::string FrontMetrics::text() const {
  std::ostringstream out;
  std::lock_guard lock(mutex_);
  out << "# HELP quillo_http_requests_total Requests answered, by route and status.\n"
         "# TYPE quillo_http_requests_total counter\n";
  for (const auto& [key, count] : requests_) {
    out << "quillo_http_requests_total{route=\"" << key.first << "\",status=\"" << key.second
        << "\"} " << count << '\n';
  }
  out << "# HELP quillo_http_request_duration_seconds Time from a request's last byte to its "
         "answer going out, by route.\n"
         "# TYPE quillo_http_request_duration_seconds histogram\n";
  for (const auto& [route, s] : latency_) {
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
      out << "quillo_http_request_duration_seconds_bucket{route=\"" << route << "\",le=\""
          << kBuckets[i] << "\"} " << s.buckets[i] << '\n';
    }
    out << "quillo_http_request_duration_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} "
        << s.count << '\n';
    out << "quillo_http_request_duration_seconds_sum{route=\"" << route << "\"} " << s.sum << '\n';
    out << "quillo_http_request_duration_seconds_count{route=\"" << route << "\"} " << s.count
        << '\n';
  }
  out << "# HELP quillo_http_open_connections Client connections open now.\n"
         "# TYPE quillo_http_open_connections gauge\n"
         "quillo_http_open_connections "
      << open_connections_.load() << '\n';
  out << "# HELP quillo_http_refused_connections_total Connections answered 503 at the cap.\n"
         "# TYPE quillo_http_refused_connections_total counter\n"
         "quillo_http_refused_connections_total "
      << refused_connections_.load() << '\n';
  out << "# HELP quillo_http_cut_requests_total Requests cut at the request time limit.\n"
         "# TYPE quillo_http_cut_requests_total counter\n"
         "quillo_http_cut_requests_total "
      << cut_requests_.load() << '\n';
  for (const Gauge& g : gauges_) {
    out << "# HELP " << g.name << ' ' << g.help << "\n# TYPE " << g.name << " gauge\n"
        << g.name << ' ' << g.read() << '\n';
  }
  return out.str();
}

}  // namespace quillo::devserver
