#include "exam_files.hpp"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/devserver_fixture.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ExamFiles, ServesExamsWithTheServerAddressAndPicturesFromTheirFolderOnly) {
  const fs::path dir =
      fs::temp_directory_path() / ("quillo-exam-files-" + std::to_string(::getpid()));
  fs::create_directories(dir / "img");
  std::ofstream(dir / "day1.json") << R"({"Image":"{server}/exam/img/a.png","B":"{server}"})";
  std::ofstream(dir / "img" / "a.png") << "PNGBYTES";
  // Lies one level above the exam folder, so "..%2Fsecret.json", with %2F decoded to a slash,
  // names a file that exists. Its 404 therefore means the path was refused.
  std::ofstream(dir.parent_path() / "secret.json") << "secret";
  testsupport::DevServerInstance ds(
      [&](quillo::devserver::DevServerOptions& o) { o.exam_dir = dir.string(); });
  ASSERT_TRUE(ds.started());
  httplib::Client client(ds.url());

  auto exam = client.Get("/exam/day1.json");
  ASSERT_TRUE(exam);
  EXPECT_EQ(exam->status, 200);
  // Both {server} marks are replaced, the one inside a longer address and the one standing alone.
  EXPECT_EQ(exam->body,
            R"({"Image":")" + ds.url() + R"(/exam/img/a.png","B":")" + ds.url() + R"("})");
  auto pic = client.Get("/exam/img/a.png");
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->status, 200);
  EXPECT_EQ(pic->get_header_value("Content-Type"), "image/png");
  EXPECT_EQ(pic->body, "PNGBYTES");

  struct Case {
    const char* path;
    int status;
  } cases[] = {{"/exam/day9.json", 404},        {"/exam/img/none.png", 404},
               {"/exam/..%2Fsecret.json", 404}, {"/exam/img/..%2F..%2Fsecret.png", 404},
               {"/exam/status/500", 500},       {"/exam/status/404", 404},
               {"/exam/slow/a.png?ms=50", 200}};
  for (const Case& c : cases) {
    auto r = client.Get(c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path;
    // The status alone would not show a leaked file, so the body is searched too.
    EXPECT_EQ(r->body.find("secret"), std::string::npos) << c.path;
  }
  fs::remove_all(dir);
  fs::remove(dir.parent_path() / "secret.json");
}

// The server program run from `program`, on a free port; stopped when dropped.
class ProgramRun {
 public:
  ProgramRun(const fs::path& program, const fs::path& dir, std::vector<std::string> extra = {}) {
    const fs::path port_file = dir / "port";
    std::vector<std::string> args = {
        program.string(),         "--port", "0", "--port-file", port_file.string(), "--db",
        (dir / "dev.db").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = ::fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (auto& a : args) {
        argv.push_back(a.data());
      }
      argv.push_back(nullptr);
      std::freopen("/dev/null", "w", stderr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (port_.empty() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::ifstream in(port_file);
      std::getline(in, port_);
    }
  }
  ~ProgramRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  int status(const std::string& path) {
    httplib::Client client("127.0.0.1", port_.empty() ? 1 : std::stoi(port_));
    auto r = client.Get(path);
    return r ? r->status : 0;
  }

 private:
  pid_t pid_ = -1;
  std::string port_;
};

TEST(ExamFiles, AnInstalledServerFindsItsExamsBesideItself) {
  const fs::path root =
      fs::temp_directory_path() / ("quillo-installed-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "alone");
  fs::create_directories(root / "prefix" / "bin");
  fs::create_directories(root / "prefix" / "share" / "quillo-devserver" / "exam");
  fs::create_directories(root / "own");
  std::ofstream(root / "own" / "day9.json") << "{}";
  std::ofstream(root / "prefix" / "share" / "quillo-devserver" / "exam" / "day1.json") << "{}";
  const fs::path built = QUILLO_DEVSERVER;
  fs::copy_file(built, root / "alone" / "quillo-devserver");
  fs::copy_file(built, root / "prefix" / "bin" / "quillo-devserver");
  fs::permissions(root / "alone" / "quillo-devserver", fs::perms::owner_all);
  fs::permissions(root / "prefix" / "bin" / "quillo-devserver", fs::perms::owner_all);
  struct Case {
    const char* what;
    fs::path program;
    std::vector<std::string> extra;
    const char* path;
    int status;
  } cases[] = {
      {"the build tree's program", built, {}, "/exam/day1.json", 200},
      {"installed under a prefix",
       root / "prefix" / "bin" / "quillo-devserver",
       {},
       "/exam/day1.json",
       200},
      {"a copied program alone has none",
       root / "alone" / "quillo-devserver",
       {},
       "/exam/day1.json",
       404},
      {"--exam-dir names them",
       root / "alone" / "quillo-devserver",
       {"--exam-dir", (root / "own").string()},
       "/exam/day9.json",
       200},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path dir = root / ("run" + std::to_string(n++));
    fs::create_directories(dir);
    ProgramRun run(c.program, dir, c.extra);
    EXPECT_EQ(run.status(c.path), c.status) << c.what;
  }
  fs::remove_all(root);
}

}  // namespace
