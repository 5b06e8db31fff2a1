/*
 * Builds a small exam folder on disk, points a server at it through exam_dir, and reads it back
 * over HTTP. The first requests check the exact content served; the table after them checks
 * missing files, paths that climb out of the folder, and the routes that answer with a chosen
 * status or after a delay.
 */
#include "exam_files.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <httplib.h>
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

}  // namespace
