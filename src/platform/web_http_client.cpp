#include "platform/web_http_client.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include <emscripten/fetch.h>
#include <spdlog/spdlog.h>

namespace platform {

// One request in the browser's hands. The fetch keeps a raw pointer to it as
// user data, so it lives in a registry until the browser has answered, even
// when the request was cancelled (closing a fetch in flight is not safe in
// this emscripten: its late answer would write into freed memory).
struct WebHttpClient::Flight {
  HttpRequestId id = 0;
  HttpRequest request;
  HttpCallback done;
  std::vector<std::string> header_text;
  std::vector<const char*> header_ptrs;
  std::chrono::steady_clock::time_point started;
  bool answered = false;
  bool cancelled = false;
  HttpResponse response;
};

namespace {

std::unordered_map<WebHttpClient::Flight*, std::shared_ptr<WebHttpClient::Flight>>& inBrowser() {
  static std::unordered_map<WebHttpClient::Flight*, std::shared_ptr<WebHttpClient::Flight>> flights;
  return flights;
}

void webFetchAnswered(emscripten_fetch_t* fetch, bool success) {
  auto* raw = static_cast<WebHttpClient::Flight*>(fetch->userData);
  auto it = inBrowser().find(raw);
  if (it == inBrowser().end()) {
    emscripten_fetch_close(fetch);
    return;
  }
  std::shared_ptr<WebHttpClient::Flight> flight = it->second;
  inBrowser().erase(it);
  HttpResponse& r = flight->response;
  const auto bytes = static_cast<std::size_t>(fetch->numBytes);
  if (fetch->status > 0 && fetch->status != static_cast<unsigned short>(-1)) {
    // Any HTTP answer counts as one, whatever its status.
    r.status = fetch->status;
    if (bytes > flight->request.max_response_bytes) {
      r.status = 0;
      r.error = "the answer is larger than " + std::to_string(flight->request.max_response_bytes) +
                " bytes";
    } else if (fetch->data && bytes > 0) {
      r.body.assign(fetch->data, bytes);
    }
  } else {
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - flight->started).count();
    r.timed_out = waited >= flight->request.total_timeout_sec * 0.95;
    r.error = r.timed_out ? "timed out" : "no answer (offline, refused, or blocked by the browser)";
  }
  (void)success;
  flight->answered = true;
  emscripten_fetch_close(fetch);
}

void webFetchSucceeded(emscripten_fetch_t* fetch) {
  webFetchAnswered(fetch, true);
}

void webFetchFailed(emscripten_fetch_t* fetch) {
  webFetchAnswered(fetch, false);
}

bool httpScheme(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0 || url.rfind("/", 0) == 0;
}

}  // namespace

WebHttpClient::WebHttpClient() = default;

WebHttpClient::~WebHttpClient() {
  // Answers still in the browser find their flight cancelled and are dropped.
  for (auto& [id, flight] : flights_) {
    flight->cancelled = true;
  }
}

HttpRequestId WebHttpClient::send(HttpRequest request, HttpCallback done) {
  const HttpRequestId id = next_id_++;
  auto flight = std::make_shared<Flight>();
  flight->id = id;
  flight->done = std::move(done);
  flight->started = std::chrono::steady_clock::now();
  flight->request = std::move(request);
  flights_[id] = flight;
  const HttpRequest& req = flight->request;
  if (!httpScheme(req.url) || (req.method != "GET" && req.method != "POST")) {
    flight->response.error = "only http and https GET and POST are allowed";
    flight->answered = true;
    return id;
  }
  for (const auto& [name, value] : req.headers) {
    flight->header_text.push_back(name);
    flight->header_text.push_back(value);
  }
  for (const auto& text : flight->header_text) {
    flight->header_ptrs.push_back(text.c_str());
  }
  flight->header_ptrs.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, req.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
  attr.onsuccess = webFetchSucceeded;
  attr.onerror = webFetchFailed;
  attr.timeoutMSecs = static_cast<unsigned long>(std::max(0.1, req.total_timeout_sec) * 1000.0);
  attr.requestHeaders = flight->header_ptrs.data();
  if (req.method == "POST") {
    attr.requestData = req.body.data();
    attr.requestDataSize = req.body.size();
  }
  attr.userData = flight.get();
  inBrowser()[flight.get()] = flight;
  if (!emscripten_fetch(&attr, req.url.c_str())) {
    inBrowser().erase(flight.get());
    flight->response.error = "the browser refused the request";
    flight->answered = true;
  }
  return id;
}

void WebHttpClient::cancel(HttpRequestId id) {
  auto it = flights_.find(id);
  if (it == flights_.end()) {
    return;
  }
  it->second->cancelled = true;
  flights_.erase(it);
}

void WebHttpClient::poll() {
  std::vector<std::function<void()>> deferred = std::move(deferred_);
  deferred_.clear();
  for (auto& fn : deferred) {
    fn();
  }
  std::vector<std::shared_ptr<Flight>> answered;
  for (auto it = flights_.begin(); it != flights_.end();) {
    if (it->second->answered) {
      answered.push_back(it->second);
      it = flights_.erase(it);
    } else {
      ++it;
    }
  }
  // In the order they were sent, as a reader of the log expects.
  std::sort(answered.begin(), answered.end(),
            [](const auto& a, const auto& b) { return a->id < b->id; });
  for (auto& flight : answered) {
    if (!flight->cancelled && flight->done) {
      flight->done(flight->response);
    }
  }
}

std::size_t WebHttpClient::pending() const {
  return flights_.size();
}

void WebHttpClient::deferToPoll(std::function<void()> fn) {
  deferred_.push_back(std::move(fn));
}

namespace {

std::shared_ptr<HttpTransport>& webDefaultSlot() {
  static std::shared_ptr<HttpTransport> slot;
  return slot;
}

}  // namespace

HttpTransport& defaultHttp() {
  auto& slot = webDefaultSlot();
  if (!slot) {
    slot = std::make_shared<WebHttpClient>();
  }
  return *slot;
}

void setDefaultHttp(std::shared_ptr<HttpTransport> transport) {
  webDefaultSlot() = std::move(transport);
}

void pollHttp() {
  defaultHttp().poll();
}

}  // namespace platform
