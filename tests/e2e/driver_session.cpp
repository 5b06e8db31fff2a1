#include "driver_session.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

std::filesystem::path makeTempDir(const std::string& tag) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() /
             ("quillo-e2e-" + tag + "-" + std::to_string(rd()) + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

DriverSession::DriverSession(std::vector<std::string> extra_args, std::filesystem::path data_dir)
    : data_dir_(std::move(data_dir)) {
  // An empty path makes the session create and own its folder. A folder passed in is left alone,
  // so a later session can start on the same data.
  if (data_dir_.empty()) {
    data_dir_ = makeTempDir("data");
    own_data_dir_ = true;
  }
  int in_pipe[2];
  int out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> args = {QUILLO_BINARY,      "--headless", "--data-dir",
                                   data_dir_.string(), "--script",   "-"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  const bool show_logs = std::getenv("QUILLO_E2E_LOGS") != nullptr;
  if (!show_logs) {
    std::random_device rd;
    log_path_ = std::filesystem::temp_directory_path() /
                ("quillo-e2e-game-" + std::to_string(rd()) + std::to_string(::getpid()) + ".log");
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    if (!show_logs) {
      int log = open(log_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(log >= 0 ? log : open("/dev/null", O_WRONLY), STDERR_FILENO);
    }
    // A write end left open here would keep the child from ever seeing end of file on its own
    // stdin.
    close(in_pipe[1]);
    close(out_pipe[0]);
    std::vector<char*> argv;
    for (auto& a : args) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  close(in_pipe[0]);
  // Without this close readLine would never meet end of file after the child dies.
  close(out_pipe[1]);
  to_game_ = fdopen(in_pipe[1], "w");
  from_game_ = fdopen(out_pipe[0], "r");
}

DriverSession::~DriverSession() {
  if (pid_ > 0) {
    quit();
  }
  std::error_code ec;
  if (own_data_dir_) {
    std::filesystem::remove_all(data_dir_, ec);
  }
  if (!log_path_.empty()) {
    std::filesystem::remove(log_path_, ec);
  }
}

void DriverSession::tellLastLog(const std::string& command) {
  if (told_log_ || log_path_.empty()) {
    return;
  }
  told_log_ = true;
  std::ifstream in(log_path_);
  std::deque<std::string> tail;
  for (std::string line; std::getline(in, line);) {
    tail.push_back(line);
    if (tail.size() > 40) {
      tail.pop_front();
    }
  }
  std::fprintf(stderr, "e2e: the game gave no answer to %s; the end of its log:\n",
               command.c_str());
  for (const std::string& line : tail) {
    std::fprintf(stderr, "  | %s\n", line.c_str());
  }
}

std::string DriverSession::readLine() {
  std::string line;
  int c = 0;
  // An empty result stands for end of file as well as an empty line; sendRaw takes both as no
  // answer.
  while ((c = std::fgetc(from_game_)) != EOF && c != '\n') {
    line.push_back(static_cast<char>(c));
  }
  return line;
}

nlohmann::json DriverSession::sendRaw(const std::string& line) {
  if (!to_game_) {
    return nullptr;
  }
  std::fputs((line + "\n").c_str(), to_game_);
  std::fflush(to_game_);
  std::string answer = readLine();
  if (answer.empty()) {
    tellLastLog(line);
    return nullptr;
  }
  // With exceptions off, a malformed answer gives a discarded value instead of a throw, and that
  // is not the same as null.
  return nlohmann::json::parse(answer, nullptr, false);
}

nlohmann::json DriverSession::send(const nlohmann::json& command) {
  return sendRaw(command.dump());
}

int DriverSession::quit() {
  if (pid_ <= 0) {
    return -1;
  }
  if (to_game_) {
    std::fputs("{\"cmd\":\"quit\"}\n", to_game_);
    std::fflush(to_game_);
    std::fclose(to_game_);
    to_game_ = nullptr;
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  if (from_game_) {
    std::fclose(from_game_);
    from_game_ = nullptr;
  }
  // A death by signal follows the shell's convention: SIGKILL, 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void DriverSession::sendAndKill(const nlohmann::json& command, int delay_us) {
  if (pid_ <= 0) {
    return;
  }
  if (to_game_) {
    std::fputs((command.dump() + "\n").c_str(), to_game_);
    std::fflush(to_game_);
  }
  if (delay_us > 0) {
    ::usleep(static_cast<useconds_t>(delay_us));
  }
  ::kill(pid_, SIGKILL);
  int status = 0;
  // kill only sends the signal; after this wait the process can no longer be writing to its data
  // folder.
  waitpid(pid_, &status, 0);
  pid_ = -1;
  for (FILE** f : {&to_game_, &from_game_}) {
    if (*f) {
      std::fclose(*f);
      *f = nullptr;
    }
  }
}

nlohmann::json DriverSession::waitForState(const std::function<bool(const nlohmann::json&)>& ok,
                                           double max_real_sec) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(max_real_sec * 1000));
  nlohmann::json s = send({{"cmd", "state"}});
  // A null state means the game is gone, so the loop stops at once instead of running to the
  // deadline.
  while (!s.is_null() && !ok(s) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    send({{"cmd", "wait"}, {"seconds", 0.1}});
    s = send({{"cmd", "state"}});
  }
  return s;
}

std::string DriverSession::logText() const {
  if (log_path_.empty()) {
    return {};
  }
  std::ifstream in(log_path_);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace e2e
