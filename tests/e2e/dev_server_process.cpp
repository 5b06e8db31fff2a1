#include "dev_server_process.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

DevServerProcess::DevServerProcess(const std::filesystem::path& dir) {
  const std::filesystem::path port_file = dir / "port";
  const std::string db = (dir / "dev.db").string();
  const std::string port_path = port_file.string();
  const std::string title = std::string(QUILLO_SOURCE_DIR) + "/server/title_data.json";
  pid_ = fork();
  if (pid_ == 0) {
    std::freopen("/dev/null", "w", stderr);
    // A low password cost keeps account creation quick in tests.
    execl(QUILLO_DEVSERVER, QUILLO_DEVSERVER, "--port", "0", "--port-file", port_path.c_str(),
          "--db", db.c_str(), "--title-data", title.c_str(), "--password-iterations", "1000",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 200 && port_.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream in(port_file);
    std::getline(in, port_);
  }
}

DevServerProcess::~DevServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace e2e
