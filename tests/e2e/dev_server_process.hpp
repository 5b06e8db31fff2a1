#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace e2e {

// A quillo-devserver child on a free loopback port, with its database in the
// given folder, stopped when the object goes.
class DevServerProcess {
 public:
  // `extra_args` go to the server after the test defaults. `port` 0 picks a
  // free one; another brings a killed server back where the game knows it.
  explicit DevServerProcess(const std::filesystem::path& dir,
                            const std::vector<std::string>& extra_args = {}, int port = 0);
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;
  ~DevServerProcess();

  std::string url() const { return "http://127.0.0.1:" + port_; }
  // Ends the server at once (SIGKILL), as a crash or a pulled cable would:
  // answers still being made never go out.
  void kill();
  bool up() const { return !port_.empty(); }
  int port() const { return port_.empty() ? 0 : std::stoi(port_); }

 private:
  pid_t pid_ = -1;
  std::string port_;
};

}  // namespace e2e
