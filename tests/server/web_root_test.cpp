// The built web game beside the API on one origin, and the API for pages
// hosted elsewhere.
#include "web_root.hpp"

#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "cross_origin.hpp"
#include "dev_server.hpp"
#include "support/devserver_fixture.hpp"

namespace {

using quillo::devserver::CrossOrigin;
using quillo::devserver::DevServerOptions;
using quillo::devserver::WebRoot;

TEST(WebRoot, TypesTheBrowserInsistsOn) {
  const std::pair<const char*, const char*> cases[] = {
      {"quillo.wasm", "application/wasm"},
      {"manifest.webmanifest", "application/manifest+json"},
      {"index.html", "text/html; charset=utf-8"},
      {"quillo.js", "text/javascript; charset=utf-8"},
      {"sw.js", "text/javascript; charset=utf-8"},
      {"quillo.data", "application/octet-stream"},
      {"icon-512.png", "image/png"},
      {"Vazirmatn.woff2", "font/woff2"},
      {"README", "application/octet-stream"},
      {".wasm", "application/octet-stream"},
  };
  for (const auto& [name, type] : cases) {
    EXPECT_EQ(WebRoot::contentType(name), type) << name;
  }
}

TEST(WebRoot, PathsStayUnderTheRoot) {
  const std::pair<const char*, const char*> cases[] = {
      {"/", "index.html"},
      {"/game/", "game/index.html"},
      {"/a/b.wasm", "a/b.wasm"},
      {"/%71uillo.js", "quillo.js"},
      {"//x.js", "x.js"},
      {"/../etc/passwd", nullptr},
      {"/a/%2e%2e/%2e%2e/etc/passwd", nullptr},
      {"/a/./b", nullptr},
      {"/a\\..\\b", nullptr},
      {"/a%00.js", nullptr},
      {"/a%zz", nullptr},
      {"/a%2", nullptr},
      {"relative", nullptr},
  };
  for (const auto& [path, want] : cases) {
    auto got = WebRoot::relativeFile(path);
    if (want == nullptr) {
      EXPECT_FALSE(got) << path << " -> " << got->string();
    } else {
      ASSERT_TRUE(got) << path;
      EXPECT_EQ(got->string(), want) << path;
    }
  }
}

TEST(CrossOriginList, EntriesAreOriginsAndMayBeLists) {
  std::string error;
  auto list = CrossOrigin::parse(
      {"https://play.example.ir, http://localhost:8080/", "HTTPS://Other.example"}, error);
  ASSERT_TRUE(list) << error;
  EXPECT_TRUE(list->allows("https://play.example.ir"));
  EXPECT_TRUE(list->allows("http://localhost:8080"));
  EXPECT_TRUE(list->allows("https://other.example"));
  EXPECT_FALSE(list->allows("http://play.example.ir"));  // another scheme is another origin
  EXPECT_FALSE(list->allows("https://play.example.ir.evil.example"));
  EXPECT_FALSE(list->allows("null"));
  EXPECT_FALSE(list->allows(""));

  for (const char* bad : {"*", "play.example.ir", "ftp://x", "https://a/b", "https://"}) {
    error.clear();
    EXPECT_FALSE(CrossOrigin::parse({bad}, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_TRUE(CrossOrigin::parse({}, error)->empty());
}

// A dev server with a small built game in its web root.
class WebRootServer : public ::testing::Test {
 protected:
  void start(bool isolation) {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("quillo-webroot-" + std::to_string(rd()));
    std::filesystem::create_directories(root_ / "assets");
    std::ofstream(root_ / "index.html") << "<!doctype html><title>quillo</title>";
    std::ofstream(root_ / "quillo.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
    std::ofstream(root_ / "manifest.webmanifest") << "{\"name\":\"quillo\"}";
    std::ofstream(root_ / "sw.js") << "self.addEventListener('fetch', () => {});";
    std::ofstream(root_ / "assets" / "index.html") << "assets";
    std::ofstream(root_.parent_path() / "quillo-webroot-secret.txt") << "secret";
    server_ =
        std::make_unique<testsupport::DevServerInstance>([this, isolation](DevServerOptions& o) {
          o.web_root = root_.string();
          o.cross_origin_isolation = isolation;
          o.allow_origins = {"https://play.example.ir", "http://localhost:9000"};
          o.admin_token = "t0ken";
        });
    ASSERT_TRUE(server_->started());
  }
  void TearDown() override {
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    std::filesystem::remove(root_.parent_path() / "quillo-webroot-secret.txt", ec);
  }
  httplib::Client client() { return httplib::Client(server_->url()); }

  std::filesystem::path root_;
  std::unique_ptr<testsupport::DevServerInstance> server_;
};

TEST_F(WebRootServer, ServesTheGameBesideTheApi) {
  start(false);
  auto http = client();
  struct Case {
    const char* path;
    int status;
    const char* type;
  };
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8"},
      {"/quillo.wasm", 200, "application/wasm"},
      {"/manifest.webmanifest", 200, "application/manifest+json"},
      {"/sw.js", 200, "text/javascript; charset=utf-8"},
      {"/assets/", 200, "text/html; charset=utf-8"},
      {"/missing.js", 404, nullptr},
      {"/..%2fquillo-webroot-secret.txt", 400, nullptr},
  };
  for (const Case& c : cases) {
    auto res = http.Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    if (c.type != nullptr) {
      EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
      EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache") << c.path;
      EXPECT_FALSE(res->has_header("Cross-Origin-Embedder-Policy")) << c.path;
    }
    EXPECT_EQ(res->body.find("secret"), std::string::npos) << c.path;
  }
  EXPECT_EQ(http.Get("/")->body, "<!doctype html><title>quillo</title>");
  EXPECT_EQ(http.Get("/quillo.wasm")->body.size(), 8u);

  auto folder = http.Get("/assets");
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->status, 301);
  EXPECT_EQ(folder->get_header_value("Location"), "/assets/");

  // A rebuilt service worker is seen at once; an unchanged one costs a 304.
  auto sw = http.Get("/sw.js");
  const std::string etag = sw->get_header_value("ETag");
  ASSERT_FALSE(etag.empty());
  auto again = http.Get("/sw.js", {{"If-None-Match", etag}});
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 304);
  EXPECT_TRUE(again->body.empty());
  std::ofstream(root_ / "sw.js") << "self.addEventListener('fetch', () => {}); // v2";
  auto changed = http.Get("/sw.js", {{"If-None-Match", etag}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->status, 200);
  EXPECT_NE(changed->body.find("v2"), std::string::npos);

  // The API and the host pages keep their paths.
  auto api = http.Post("/Client/GetTime", "{}", "application/json");
  ASSERT_TRUE(api);
  auto envelope = nlohmann::json::parse(api->body, nullptr, false);
  ASSERT_TRUE(envelope.is_object()) << api->body;
  EXPECT_EQ(envelope.value("code", 0), 401);  // the backend's answer: no ticket
  auto version = http.Get("/version.txt");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->body, "0.1.0");
  auto unknown = http.Get("/Client/GetTime");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  EXPECT_EQ(unknown->body.find("quillo"), std::string::npos);
}

TEST_F(WebRootServer, IsolationHeadersOnlyWhenAsked) {
  start(true);
  auto http = client();
  for (const char* path : {"/", "/quillo.wasm", "/sw.js"}) {
    auto res = http.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->get_header_value("Cross-Origin-Opener-Policy"), "same-origin") << path;
    EXPECT_EQ(res->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp") << path;
  }
}

TEST_F(WebRootServer, ApiAnswersOnlyListedOrigins) {
  start(false);
  auto http = client();
  auto preflight = [&http](const char* path, const char* origin, const char* method,
                           const char* headers) {
    return http.Options(path, {{"Origin", origin},
                               {"Access-Control-Request-Method", method},
                               {"Access-Control-Request-Headers", headers}});
  };
  auto ok = preflight("/Client/LoginWithCustomID", "https://play.example.ir", "POST",
                      "content-type, x-authorization, x-playfabsdk");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 204);
  EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Origin"), "https://play.example.ir");
  EXPECT_NE(ok->get_header_value("Access-Control-Allow-Headers").find("X-Authorization"),
            std::string::npos);
  EXPECT_NE(ok->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);

  struct Refused {
    const char* path;
    const char* origin;
    const char* method;
    const char* headers;
  };
  const Refused refused[] = {
      {"/Client/GetTime", "https://evil.example", "POST", "content-type"},
      {"/Client/GetTime", "https://play.example.ir", "DELETE", "content-type"},
      {"/Client/GetTime", "https://play.example.ir", "POST", "x-admin-token"},
      {"/admin/title-data", "https://play.example.ir", "POST", "content-type"},
  };
  for (const Refused& r : refused) {
    auto res = preflight(r.path, r.origin, r.method, r.headers);
    ASSERT_TRUE(res) << r.path << " " << r.origin;
    EXPECT_EQ(res->status, 403) << r.path << " " << r.origin << " " << r.method;
    EXPECT_FALSE(res->has_header("Access-Control-Allow-Origin")) << r.path << " " << r.origin;
  }

  auto from = [&http](const char* origin) {
    return http.Post("/Client/GetTime", {{"Origin", origin}}, "{}", "application/json");
  };
  auto allowed = from("http://localhost:9000");
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "http://localhost:9000");
  EXPECT_EQ(allowed->get_header_value("Vary"), "Origin");
  auto other = from("https://evil.example");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));

  // Errors carry the header too, or the page could not read what went wrong.
  auto error = http.Post("/Client/NoSuchCall", {{"Origin", "https://play.example.ir"}}, "{}",
                         "application/json");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->status, 404);
  EXPECT_EQ(error->get_header_value("Access-Control-Allow-Origin"), "https://play.example.ir");
  // The exam files and the time page serve a page hosted elsewhere as well.
  auto time = http.Get("/time", {{"Origin", "https://play.example.ir"}});
  ASSERT_TRUE(time);
  EXPECT_EQ(time->get_header_value("Access-Control-Allow-Origin"), "https://play.example.ir");
  auto admin =
      http.Post("/admin/probe", {{"Origin", "https://play.example.ir"}, {"X-Admin-Token", "t0ken"}},
                "{\"online\":true}", "application/json");
  ASSERT_TRUE(admin);
  EXPECT_FALSE(admin->has_header("Access-Control-Allow-Origin"));
}

// The page served here is opened as localhost while the exam files are named at
// 127.0.0.1: the server's own page under its other loopback name may read them.
TEST_F(WebRootServer, ItsOwnPageUnderTheOtherLoopbackNameIsNotForeign) {
  start(false);
  auto http = client();
  const std::string port = server_->url().substr(server_->url().rfind(':') + 1);
  for (const std::string& origin : {"http://localhost:" + port, "http://127.0.0.1:" + port}) {
    auto res = http.Get("/time", {{"Origin", origin}});
    ASSERT_TRUE(res) << origin;
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), origin);
  }
  auto other_port = http.Get("/time", {{"Origin", "http://localhost:1"}});
  ASSERT_TRUE(other_port);
  EXPECT_FALSE(other_port->has_header("Access-Control-Allow-Origin"))
      << "another port is another page";
}

TEST(WebRootStart, MissingFolderOrBadOriginRefusesToStart) {
  testsupport::DevServerInstance no_root(
      [](DevServerOptions& o) { o.web_root = "/nonexistent/quillo-web"; });
  EXPECT_FALSE(no_root.started());
  testsupport::DevServerInstance bad_origin(
      [](DevServerOptions& o) { o.allow_origins = {"play.example.ir"}; });
  EXPECT_FALSE(bad_origin.started());
}

}  // namespace
