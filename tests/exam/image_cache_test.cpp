#include "exam/image_cache.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "exam/image_fetcher.hpp"
#include "exam_test_pictures.hpp"
#include "platform/md5.hpp"
#include "support/fake_http_transport.hpp"
#include "support/temp_data_dir.hpp"

namespace {

namespace fs = std::filesystem;
using quillo::exam::ImageCache;
using quillo::exam::ImageFetcher;
using testsupport::FakeHttpTransport;

// The tests also use the word in the file name to pick the request they answer.
constexpr const char* kPic = "http://host/exam/img/pomegranate.png";

struct CacheFixture : ::testing::Test {
  testsupport::TempDataDir dir;
  ImageCache cache{dir.path() / "cache" / "exam_images"};
  FakeHttpTransport http;
  // Large enough to be taken as a real picture, unlike the 8 by 8 one that the retry test expects
  // to be refused.
  std::string png = examtest::pngBytes(80, 56);

  ImageFetcher::Settings fast() {
    ImageFetcher::Settings s;
    s.timeout_sec = 15;
    return s;
  }
  // Runs the fetcher's clock and the transport until nothing moves.
  void drive(ImageFetcher& f, int seconds = 10) {
    for (int i = 0; i < seconds * 10; ++i) {
      http.poll();
      f.Update(0.1);
      // The decode runs on its own thread: waited for in real time.
      EXPECT_TRUE(f.WaitForCheck(std::chrono::seconds(20)));
    }
    http.poll();
  }
};

TEST_F(CacheFixture, NamesFilesByTheMd5OfTheAddressInTheirOwnFolder) {
  EXPECT_EQ(ImageCache::FileName(kPic), platform::md5Hex(kPic));
  EXPECT_EQ(ImageCache::FileName(kPic).size(), 32u);
  EXPECT_EQ(cache.PathFor(kPic).parent_path().filename(), "exam_images");
  EXPECT_FALSE(cache.Has(kPic)) << "miss";
  ASSERT_FALSE(cache.Store(kPic, png).has_value());
  EXPECT_TRUE(cache.Has(kPic)) << "hit";
  // A file under another address's digest is not this picture.
  const std::string other = std::string(kPic) + "?v=2";
  EXPECT_NE(ImageCache::FileName(other), ImageCache::FileName(kPic));
  EXPECT_FALSE(cache.Has(other)) << "md5 mismatch is a miss";
  // Nothing but the picture went into the folder (the temp file was renamed).
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(cache.Folder())) {
    ++files;
  }
  EXPECT_EQ(files, 1);
  // A player file: owner only, in a folder that is owner only.
  struct stat st {};
  ASSERT_EQ(::stat(cache.PathFor(kPic).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(cache.Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(CacheFixture, ClearingDeletesOnlyTheExamPicturesAndFollowsNoLink) {
  ASSERT_FALSE(cache.Store(kPic, png).has_value());
  const fs::path cache_root = cache.Folder().parent_path();
  std::ofstream(cache_root / "other_feature.bin") << "keep";
  const fs::path outside = dir.path() / "outside.txt";
  std::ofstream(outside) << "keep";
  fs::create_symlink(outside, cache.Folder() / "link");
  fs::create_directory(cache.Folder() / "sub");
  std::ofstream(cache.Folder() / "sub" / "inner") << "keep";

  // The result counts deleted pictures: the one stored above, without the link or the subfolder.
  EXPECT_EQ(cache.Clear(), 1);
  EXPECT_FALSE(cache.Has(kPic));
  EXPECT_TRUE(fs::exists(cache_root / "other_feature.bin")) << "the rest of the cache stays";
  EXPECT_TRUE(fs::exists(outside)) << "a link's target stays";
  EXPECT_TRUE(fs::exists(cache.Folder() / "sub" / "inner"));
  EXPECT_EQ(ImageCache(dir.path() / "none").Clear(), 0) << "no folder: nothing to do";
}

TEST_F(CacheFixture, FetchesEachAddressOnceAndSkipsCachedOnes) {
  ImageFetcher f(cache, http, fast());
  http.responder = [&](const platform::HttpRequest&) { return FakeHttpTransport::ok(png); };
  const std::string second = "http://host/exam/img/saturn.png";
  f.Start({kPic, second, kPic});
  drive(f);
  EXPECT_EQ(http.sent.size(), 2u) << "the same address twice is fetched once";
  // The cap for a picture is 4 << 20, or 4,194,304 bytes.
  EXPECT_EQ(http.sent[0].max_response_bytes, std::size_t{4} << 20);
  EXPECT_TRUE(cache.Has(kPic));
  EXPECT_TRUE(cache.Has(second));
  EXPECT_FALSE(f.Busy());
  // A second run finds them all in the cache.
  f.Start({kPic, second});
  drive(f);
  EXPECT_EQ(http.sent.size(), 2u);
}

TEST_F(CacheFixture, FailedAttemptsAreRetriedTwiceASecondApartThenListedFaulty) {
  struct Case {
    const char* what;
    platform::HttpResponse response;
  } cases[] = {
      {"404", FakeHttpTransport::ok("<html>Not Found</html>", 404)},
      {"500", FakeHttpTransport::ok("", 500)},
      {"garbage", FakeHttpTransport::ok("not a picture at all")},
      {"8x8 error picture", FakeHttpTransport::ok(examtest::pngBytes(8, 8))},
      {"over the cap", FakeHttpTransport::failure("response too large")},
      {"timeout", FakeHttpTransport::failure("Timeout was reached", true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A transport for each case starts the count of requests at zero. The cache is shared by the
    // cases, which works because each one ends by checking that nothing was stored.
    FakeHttpTransport transport;
    transport.responder = [&](const platform::HttpRequest&) { return c.response; };
    ImageFetcher f(cache, transport, fast());
    f.Start({kPic});
    transport.poll();
    EXPECT_EQ(transport.sent.size(), 1u);
    // Not again before a second has passed.
    f.Update(0.5);
    transport.poll();
    EXPECT_EQ(transport.sent.size(), 1u);
    // Four more seconds are enough for the two retries, a second apart, and leave room for a
    // fourth attempt to show up if the limit did not hold.
    for (int i = 0; i < 40; ++i) {
      f.Update(0.1);
      transport.poll();
    }
    EXPECT_EQ(transport.sent.size(), 3u) << "three attempts in all";
    EXPECT_TRUE(f.IsFaulty(kPic));
    EXPECT_FALSE(f.Busy());
    EXPECT_FALSE(cache.Has(kPic)) << "nothing broken is kept";
  }
}

TEST_F(CacheFixture, ARetryThatSucceedsKeepsThePicture) {
  int calls = 0;
  http.responder = [&](const platform::HttpRequest&) {
    // The first call gets a 503 and later ones the picture.
    return ++calls == 1 ? FakeHttpTransport::ok("", 503) : FakeHttpTransport::ok(png);
  };
  ImageFetcher f(cache, http, fast());
  f.Start({kPic});
  drive(f, 3);
  // Three seconds would have had room for another attempt, so two calls show that the success
  // ended the retries.
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(cache.Has(kPic));
  EXPECT_FALSE(f.IsFaulty(kPic));
}

TEST_F(CacheFixture, ATruncatedFileDeletedAfterItFailedToLoadIsFetchedAgain) {
  // A picture cut short (a crash before the atomic writes, a full disk).
  ASSERT_FALSE(cache.Store(kPic, png.substr(0, png.size() / 3)).has_value());
  http.responder = [&](const platform::HttpRequest&) { return FakeHttpTransport::ok(png); };
  ImageFetcher f(cache, http, fast());
  f.Start({kPic});
  drive(f, 1);
  // Neither Store() nor the fetcher looks inside the file, so a third of a picture passes as
  // cached until someone removes it.
  EXPECT_TRUE(http.sent.empty()) << "a file that is there counts as cached";
  // The question loader finds it does not load and deletes it...
  cache.Remove(kPic);
  // ...so the next run fetches it whole.
  f.Start({kPic});
  drive(f, 1);
  EXPECT_EQ(http.sent.size(), 1u);
  std::ifstream in(cache.PathFor(kPic), std::ios::binary);
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, png);
}

TEST_F(CacheFixture, StoppingDropsTheAnswerOnItsWay) {
  ImageFetcher f(cache, http, fast());
  f.Start({kPic});
  // Start() sends the request itself, without waiting for an Update().
  ASSERT_EQ(http.sent.size(), 1u);
  f.Stop();
  // The answer is a valid picture, so only the stop can be what keeps it out of the cache.
  http.answer("pomegranate", FakeHttpTransport::ok(png));
  http.poll();
  EXPECT_FALSE(cache.Has(kPic));
}

}  // namespace
