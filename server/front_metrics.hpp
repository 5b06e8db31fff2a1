#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillo::devserver {

// What the server counts for /metrics, in the Prometheus text format.
class FrontMetrics {
 public:
  // Upper bounds of the latency buckets, in seconds.
  static constexpr std::array<double, 12> kBuckets{0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                   0.1,   0.25,   0.5,   1.0,  2.5,   10.0};

  void record(const std::string& route, int status, double seconds);
  void connectionOpened() { ++open_connections_; }
  void connectionClosed() { --open_connections_; }
  void connectionRefused() { ++refused_connections_; }
  void requestCut() { ++cut_requests_; }
  std::int64_t openConnections() const { return open_connections_.load(); }

  // A gauge read when /metrics is asked (worker pool use, database pool size).
  void addGauge(std::string name, std::string help, std::function<double()> read);

  std::string text() const;

  // A bounded set of labels: the API call's name, a page's path, or a family.
  static std::string routeLabel(std::string_view method, std::string_view path, int status);

 private:
  struct Series {
    std::int64_t count = 0;
    double sum = 0;
    std::array<std::int64_t, kBuckets.size()> buckets{};
  };
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::int64_t> requests_;
  std::map<std::string, Series> latency_;
  struct Gauge {
    std::string name;
    std::string help;
    std::function<double()> read;
  };
  std::vector<Gauge> gauges_;
  std::atomic<std::int64_t> open_connections_{0};
  std::atomic<std::int64_t> refused_connections_{0};
  std::atomic<std::int64_t> cut_requests_{0};
};

}  // namespace quillo::devserver
