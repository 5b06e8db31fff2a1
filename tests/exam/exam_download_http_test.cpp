// The exam's downloads over the real HTTP client against a dev server: the
// caps and the timeout are the transport's, so they are checked end to end.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "exam/exam_download.hpp"
#include "exam/image_cache.hpp"
#include "exam/image_fetcher.hpp"
#include "platform/curl_http_client.hpp"
#include "support/devserver_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using quillo::exam::ExamDownload;

// A directory for the dev server to serve, filled on construction and deleted on destruction. The
// process id in its name keeps test processes running side by side apart. Tests declare it before
// the servers, so it is destroyed after them.
struct ExamHost {
  fs::path dir = fs::temp_directory_path() / ("quillo-exam-host-" + std::to_string(::getpid()));
  ExamHost() {
    fs::create_directories(dir / "img");
    std::ofstream(dir / "ok.json") << R"({"Questions":[{"Question":"آ","isToF":true}]})";
    // A valid exam file just over the cap.
    std::ofstream big(dir / "big.json");
    // The filler alone is as long as the cap, so the JSON around it is what takes the file over.
    big << R"({"Questions":[{"Question":"آ","isToF":true,"Explanation":")";
    big << std::string(ExamDownload::kMaxFileBytes, 'x') << R"("}]})";
  }
  ~ExamHost() { fs::remove_all(dir); }
};

// Makes the download blocking: starts it, then pumps the client until the callback has run. The
// pump's limit of 30 is above the timeouts passed in, so a slow download ends by its own timeout
// and returns that error.
ExamDownload::Result fetch(platform::CurlHttpClient& http, const std::string& url,
                           double timeout_sec) {
  ExamDownload download(http);
  ExamDownload::Result out;
  bool done = false;
  download.Start(url, timeout_sec, [&](const ExamDownload::Result& r) {
    out = r;
    done = true;
  });
  EXPECT_TRUE(testsupport::pumpUntil(
      http, [&] { return done; }, 30.0))
      << url;
  return out;
}

TEST(ExamDownloadOverHttp, TheFileIsCappedAndASlowServerTimesOut) {
  ExamHost host;
  {
    testsupport::DevServerInstance ds(
        [&](quillo::devserver::DevServerOptions& o) { o.exam_dir = host.dir.string(); });
    ASSERT_TRUE(ds.started());
    platform::CurlHttpClient http;
    EXPECT_TRUE(fetch(http, ds.url() + "/exam/ok.json", 15).ok());
    auto big = fetch(http, ds.url() + "/exam/big.json", 15);
    EXPECT_FALSE(big.ok()) << "over the 1 MiB cap";
    auto missing = fetch(http, ds.url() + "/exam/none.json", 15);
    EXPECT_EQ(missing.error, "HTTP 404");
  }
  // The answer comes after 3 s and the download waits 1 s, so the timeout wins by a wide margin.
  testsupport::DevServerInstance slow([&](quillo::devserver::DevServerOptions& o) {
    o.exam_dir = host.dir.string();
    o.answer_delay_ms = 3000;
  });
  ASSERT_TRUE(slow.started());
  platform::CurlHttpClient http;
  auto late = fetch(http, slow.url() + "/exam/ok.json", 1.0);
  EXPECT_FALSE(late.ok());
  EXPECT_EQ(late.error, "timed out");
}

TEST(ExamDownloadOverHttp, APictureOverItsCapIsFaulty) {
  ExamHost host;
  // 4 MiB and a little: a PNG header does not make it small enough.
  std::ofstream(host.dir / "img" / "huge.png") << std::string((std::size_t{4} << 20) + 16, 'p');
  testsupport::DevServerInstance ds(
      [&](quillo::devserver::DevServerOptions& o) { o.exam_dir = host.dir.string(); });
  ASSERT_TRUE(ds.started());
  platform::CurlHttpClient http;
  // The cache lives inside the host's directory and is removed with it.
  quillo::exam::ImageCache cache(host.dir / "cache");
  quillo::exam::ImageFetcher::Settings s;
  // Without a delay the retries follow at once and the test does not wait between them.
  s.retry_delay_sec = 0.0;
  quillo::exam::ImageFetcher fetcher(cache, http, s);
  const std::string url = ds.url() + "/exam/img/huge.png";
  fetcher.Start({url});
  // The fetcher is advanced inside the condition, so each round of pumping also gives it time to
  // start its next try.
  EXPECT_TRUE(testsupport::pumpUntil(http, [&] {
    fetcher.Update(0.1);
    return !fetcher.Busy();
  }));
  EXPECT_TRUE(fetcher.IsFaulty(url));
  // The picture is given up after three requests in all, and nothing of it reaches the cache.
  EXPECT_EQ(fetcher.RequestsSent(), 3);
  EXPECT_FALSE(cache.Has(url));
}

}  // namespace
