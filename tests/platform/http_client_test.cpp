/*
 * Runs the curl client against a real httplib server on a loopback port, and checks MD5 digests
 * against known values. The server answers on its own threads, while the client hands over its
 * answers when the test polls it. A test therefore sends, pumps the client until an Outcome has
 * counted a call, and then looks at the recorded response.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/curl_http_client.hpp"
#include "platform/md5.hpp"
#include "support/devserver_fixture.hpp"

namespace {

// A tiny web server for transport tests: echo, status codes, a large body and a
// stall that the test releases at the end.
class TestWebServer {
 public:
  TestWebServer() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello", "text/plain");
    });
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("X-Test") + "|" + req.body, "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("nope", "text/plain");
    });
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(200000, 'x'), "text/plain");
    });
    // Holds the request until the destructor sets released_; the 10 seconds are an upper bound in
    // case that does not happen.
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
      res.set_content("late", "text/plain");
    });
    // Binding before the thread starts gives port_ its final value first, so url() needs no lock,
    // and a free port chosen by the system avoids clashes between parallel runs.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // The constructor returns once the server accepts requests, so a test can send at once.
    while (!server_.is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Releases the stalled handler before stopping. The server waits for its running handlers before
  // listen_after_bind returns, so without the release the join could last for the rest of the 10
  // seconds. The flag is set under the mutex, or the handler could miss the wake-up between
  // testing it and going to sleep.
  ~TestWebServer() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    cv_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool released_ = false;
};

platform::HttpRequest get(std::string url) {
  platform::HttpRequest r;
  r.url = std::move(url);
  return r;
}

struct Outcome {
  int calls = 0;
  platform::HttpResponse response;
};

// The callback keeps a reference, so the Outcome must live until the request is answered or
// cancelled. Counting the calls lets a test notice a second delivery.
platform::HttpCallback record(Outcome& out) {
  return [&out](const platform::HttpResponse& r) {
    ++out.calls;
    out.response = r;
  };
}

class HttpClientTest : public ::testing::Test {
 protected:
  bool waitFor(const Outcome& out) {
    return testsupport::pumpUntil(http, [&] { return out.calls > 0; });
  }
  // Members are destroyed in reverse order, so the client goes away while the server is still
  // running.
  TestWebServer web;
  platform::CurlHttpClient http;
};

TEST_F(HttpClientTest, GetAndPostCarryBodyHeadersAndStatus) {
  Outcome hello, post, missing;
  http.send(get(web.url("/hello")), record(hello));
  platform::HttpRequest p;
  p.method = "POST";
  p.url = web.url("/echo");
  p.headers = {{"X-Test", "abc"}};
  p.body = "{\"a\":1}";
  http.send(p, record(post));
  http.send(get(web.url("/missing")), record(missing));
  // The three requests are under way together and may finish in any order, so the wait asks for a
  // call on each.
  ASSERT_TRUE(
      testsupport::pumpUntil(http, [&] { return hello.calls && post.calls && missing.calls; }));
  EXPECT_EQ(hello.response.status, 200);
  EXPECT_EQ(hello.response.body, "hello");
  // The echo handler joins the X-Test header and the body with a bar, so one string proves that
  // both arrived.
  EXPECT_EQ(post.response.body, "abc|{\"a\":1}");
  // An HTTP error status is still an answer; the caller judges it.
  EXPECT_TRUE(missing.response.transportOk());
  EXPECT_EQ(missing.response.status, 404);
  EXPECT_EQ(http.pending(), 0u);
}

TEST_F(HttpClientTest, FailuresReachTheCallbackOnceAndNeverInsideSend) {
  struct Case {
    const char* what;
    platform::HttpRequest request;
    bool timed_out;
  };
  platform::HttpRequest refused = get("http://127.0.0.1:1/");
  platform::HttpRequest stall = get(web.url("/stall"));
  // Runs out long before the handler's 10-second wait, so it is the client's limit that ends the
  // request.
  stall.total_timeout_sec = 0.3;
  platform::HttpRequest big = get(web.url("/big"));
  // The page has 200000 bytes, 200 times this cap.
  big.max_response_bytes = 1000;
  platform::HttpRequest bad_method = get(web.url("/hello"));
  bad_method.method = "DELETE";
  platform::HttpRequest bad_scheme = get("file:///etc/passwd");
  Case cases[] = {{"connection refused", refused, false},
                  {"stall past the total timeout", stall, true},
                  {"body over the cap", big, false},
                  {"unsupported method", bad_method, false},
                  {"scheme other than http(s)", bad_scheme, false}};
  for (auto& c : cases) {
    Outcome out;
    http.send(c.request, record(out));
    // Holds even for a request that needs no network to be refused, such as the bad method or
    // scheme: the caller can finish its own work after send() before the answer comes.
    EXPECT_EQ(out.calls, 0) << c.what << ": answered inside send()";
    ASSERT_TRUE(waitFor(out)) << c.what;
    // One more poll after the answer would bring out a second delivery.
    http.poll();
    EXPECT_EQ(out.calls, 1) << c.what;
    EXPECT_FALSE(out.response.transportOk()) << c.what;
    EXPECT_EQ(out.response.timed_out, c.timed_out) << c.what << ": " << out.response.error;
    // The part of a body received before the failure is not handed over.
    EXPECT_TRUE(out.response.body.empty()) << c.what;
  }
}

TEST_F(HttpClientTest, CancelledRequestNeverCallsBack) {
  Outcome cancelled, other;
  auto id = http.send(get(web.url("/hello")), record(cancelled));
  http.cancel(id);
  // The second request to the same page acts as a clock: by the time it is answered, the cancelled
  // one would have had its chance too, and the five short polls below add to that.
  http.send(get(web.url("/hello")), record(other));
  ASSERT_TRUE(waitFor(other));
  for (int i = 0; i < 5; ++i) {
    http.pollFor(0.01);
  }
  EXPECT_EQ(cancelled.calls, 0);
}

TEST_F(HttpClientTest, CallbackMaySendAndAThrowingCallbackIsContained) {
  Outcome second;
  // Sends from inside a callback and then throws. The second answer can only arrive if the client
  // accepts a request while it is delivering another one, and if the exception neither leaves the
  // poll nor undoes that request.
  http.send(get(web.url("/hello")), [&](const platform::HttpResponse&) {
    http.send(get(web.url("/hello")), record(second));
    throw std::runtime_error("game code failed");
  });
  ASSERT_TRUE(waitFor(second));
  EXPECT_EQ(second.response.body, "hello");
}

TEST_F(HttpClientTest, DeferredWorkRunsOnTheNextPoll) {
  int runs = 0;
  http.deferToPoll([&] { ++runs; });
  EXPECT_EQ(runs, 0);
  http.poll();
  EXPECT_EQ(runs, 1);
  // A second poll shows that the work is taken off the queue when it runs.
  http.poll();
  EXPECT_EQ(runs, 1);
}

TEST(Md5Test, KnownDigests) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
  };
  // The last input has a zero byte in the middle and an explicit length of 3, so its digest fails
  // if the text is cut at the zero.
  for (const auto& c : cases) {
    EXPECT_EQ(platform::md5Hex(c.input), c.digest) << "input size " << c.input.size();
  }
}

}  // namespace
