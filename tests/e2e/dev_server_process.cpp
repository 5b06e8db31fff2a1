#include "dev_server_process.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

DevServerProcess::DevServerProcess(const std::filesystem::path& dir,
                                   const std::vector<std::string>& extra_args, int port) {
  const std::filesystem::path port_file = dir / "port";
  const std::string db = (dir / "dev.db").string();
  const std::string port_path = port_file.string();
  // A file left by an earlier server in this folder would name its port.
  std::error_code ignored;
  std::filesystem::remove(port_file, ignored);
  const std::string title = std::string(QUILLO_SOURCE_DIR) + "/server/title_data.json";
  // A port file left by an earlier server in the folder would be read too early.
  std::error_code ec;
  std::filesystem::remove(port_file, ec);
  // A low password cost keeps account creation quick in tests.
  std::vector<std::string> args = {
      QUILLO_DEVSERVER, "--port", std::to_string(port),    "--port-file", port_path, "--db", db,
      "--title-data",   title,    "--password-iterations", "1000"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  std::vector<char*> argv;
  for (std::string& a : args) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    std::freopen("/dev/null", "w", stderr);
    execv(QUILLO_DEVSERVER, argv.data());
    _exit(127);
  }
  for (int i = 0; i < 200 && port_.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::ifstream in(port_file);
    std::getline(in, port_);
  }
}

void DevServerProcess::kill() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

DevServerProcess::~DevServerProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace e2e
