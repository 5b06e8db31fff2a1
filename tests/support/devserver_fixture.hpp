#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "dev_server.hpp"
#include "platform/curl_http_client.hpp"

namespace testsupport {

// A dev server on a free loopback port with its own database in a fresh temp
// folder, for the life of one test.
class DevServerInstance {
 public:
  explicit DevServerInstance(std::function<void(quillo::devserver::DevServerOptions&)> tweak = {}) {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("quillo-devserver-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    quillo::devserver::DevServerOptions options;
    options.host = "127.0.0.1";
    options.port = 0;
    options.db_path = (dir_ / "dev.db").string();
    options.threads = 16;
    options.backend.password_iterations = 1000;  // hashing cost is not under test here
    if (tweak) {
      tweak(options);
    }
    server_ = std::make_unique<quillo::devserver::DevServer>(std::move(options));
    started_ = server_->start();
  }
  ~DevServerInstance() {
    server_->stop();
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  DevServerInstance(const DevServerInstance&) = delete;
  DevServerInstance& operator=(const DevServerInstance&) = delete;

  bool started() const { return started_; }
  std::string url() const { return server_->baseUrl(); }
  quillo::devserver::DevServer& server() { return *server_; }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<quillo::devserver::DevServer> server_;
  bool started_ = false;
};

// Polls the client until the predicate holds; gives up after `max_wait_sec` of
// waiting (a bound against hangs, not a timing assertion).
inline bool pumpUntil(platform::CurlHttpClient& http, const std::function<bool()>& done,
                      double max_wait_sec = 20.0) {
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(max_wait_sec));
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    http.pollFor(0.02);
  }
  return true;
}

}  // namespace testsupport
