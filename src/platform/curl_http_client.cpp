/*
 * Runs HTTP requests on one thread's frame loop through curl's multi interface. A request becomes
 * a heap-allocated transfer, owned by a map under its id and attached to the multi handle; each
 * poll moves the transfers on, takes finished ones out of the map and calls back. Requests that
 * cannot start are queued and answered by a later poll, so a callback does not run inside send. At
 * the end stands a process-wide default transport, created on first use and guarded by a mutex.
 */
#include "platform/curl_http_client.hpp"

#include <mutex>

#include <curl/curl.h>
#include <spdlog/spdlog.h>

namespace platform {
namespace {

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Rounds to the nearest millisecond, so 0.25 gives 250. Zero and negative values give 0, which
// curl takes as no limit of its own for the total timeout and as its built-in default for the
// connect timeout.
long toMs(double sec) {
  if (sec <= 0.0) {
    return 0;
  }
  return static_cast<long>(sec * 1000.0 + 0.5);
}

}  // namespace

// Curl keeps raw pointers to this object and to its request body, so it must stay at one address
// until its handle leaves the multi handle.
struct CurlHttpClient::Transfer {
  HttpRequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  HttpRequest request;
  HttpCallback done;
  std::string response_body;
  bool too_large = false;

  ~Transfer() {
    if (easy != nullptr) {
      curl_easy_cleanup(easy);
    }
    if (header_list != nullptr) {
      curl_slist_free_all(header_list);
    }
  }

  static size_t write(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    // A body of exactly the limit passes. The flag is needed because curl reports the abort as a
    // plain write error, and poll uses it to give the real reason.
    if (self->response_body.size() + bytes > self->request.max_response_bytes) {
      self->too_large = true;
      return 0;  // makes curl abort the transfer
    }
    self->response_body.append(data, bytes);
    return bytes;
  }
};

CurlHttpClient::CurlHttpClient() {
  initCurlOnce();
  multi_ = curl_multi_init();
  if (multi_ == nullptr) {
    spdlog::error("http: could not create the transfer handle; all requests will fail");
  }
}

// Each easy handle must leave the multi handle before it is freed, and the multi handle goes last.
// Callbacks still waiting are dropped without being called.
CurlHttpClient::~CurlHttpClient() {
  auto* multi = static_cast<CURLM*>(multi_);
  for (auto& [id, transfer] : transfers_) {
    if (multi != nullptr) {
      curl_multi_remove_handle(multi, transfer->easy);
    }
  }
  transfers_.clear();
  if (multi != nullptr) {
    curl_multi_cleanup(multi);
  }
}

HttpRequestId CurlHttpClient::send(HttpRequest request, HttpCallback done) {
  HttpRequestId id = next_id_++;
  // Captures done by reference and moves from it, so done must hold the callback whenever this is
  // called. The id is used up even for a failed request, so the caller can still cancel it.
  auto fail_early = [&](std::string why) {
    HttpResponse response;
    response.error = std::move(why);
    early_failures_.emplace_back(id, std::move(response));
    early_callbacks_.emplace(id, std::move(done));
    return id;
  };
  if (multi_ == nullptr) {
    return fail_early("no transfer handle");
  }
  if (request.method != "GET" && request.method != "POST") {
    return fail_early("unsupported method " + request.method);
  }

  auto transfer = std::make_unique<Transfer>();
  transfer->id = id;
  transfer->request = std::move(request);
  transfer->done = std::move(done);
  transfer->easy = curl_easy_init();
  if (transfer->easy == nullptr) {
    // The callback was moved into the transfer above, so it is taken back for fail_early to queue.
    done = std::move(transfer->done);
    return fail_early("could not create a transfer");
  }
  CURL* easy = transfer->easy;
  const HttpRequest& req = transfer->request;
  curl_easy_setopt(easy, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 3L);
  // Keeps curl from using signals for timeouts, which is unsuitable in a program with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, toMs(req.connect_timeout_sec));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, toMs(req.total_timeout_sec));
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
  if (req.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // Curl does not copy the body, so this must point into the request the transfer owns. The
    // explicit size lets the body contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  }
  for (const auto& [name, value] : req.headers) {
    std::string line = name + ": " + value;
    curl_slist* grown = curl_slist_append(transfer->header_list, line.c_str());
    // A failed append returns null and leaves the old list intact, so overwriting the pointer
    // would leak it.
    if (grown != nullptr) {
      transfer->header_list = grown;
    }
  }
  // curl would otherwise wait a second for "100 Continue" on larger bodies.
  if (curl_slist* grown = curl_slist_append(transfer->header_list, "Expect:")) {
    transfer->header_list = grown;
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->header_list);

  if (curl_multi_add_handle(static_cast<CURLM*>(multi_), easy) != CURLM_OK) {
    done = std::move(transfer->done);
    return fail_early("could not start the transfer");
  }
  transfers_.emplace(id, std::move(transfer));
  return id;
}

// The callback of a cancelled request is not called. For an early failure only the callback is
// erased; its queued response stays, and poll skips it when it finds no callback. Unknown or
// finished ids do nothing.
void CurlHttpClient::cancel(HttpRequestId id) {
  early_callbacks_.erase(id);
  auto it = transfers_.find(id);
  if (it == transfers_.end()) {
    return;
  }
  curl_multi_remove_handle(static_cast<CURLM*>(multi_), it->second->easy);
  transfers_.erase(it);
}

namespace {

// Callbacks are game code; one that throws must not take the frame loop down.
template <typename Fn>
void runGuarded(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    spdlog::error("http: a request callback failed: {}", e.what());
  } catch (...) {
    spdlog::error("http: a request callback failed");
  }
}

}  // namespace

void CurlHttpClient::deferToPoll(std::function<void()> fn) {
  deferred_.push_back(std::move(fn));
}

void CurlHttpClient::poll() {
  // The list is moved out first, so work deferred by one of these functions waits for the next
  // poll instead of extending this loop.
  auto deferred = std::move(deferred_);
  deferred_.clear();
  for (auto& fn : deferred) {
    if (fn) {
      runGuarded(fn);
    }
  }
  // Early failures next; a callback may send again, so work on a moved-out list.
  auto failures = std::move(early_failures_);
  early_failures_.clear();
  for (auto& failure : failures) {
    const auto& id = failure.first;
    const auto& response = failure.second;
    auto cb = early_callbacks_.find(id);
    if (cb == early_callbacks_.end()) {
      continue;  // cancelled
    }
    HttpCallback done = std::move(cb->second);
    early_callbacks_.erase(cb);
    if (done) {
      runGuarded([&] { done(response); });
    }
  }

  auto* multi = static_cast<CURLM*>(multi_);
  if (multi == nullptr || transfers_.empty()) {
    return;
  }
  int running = 0;
  curl_multi_perform(multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) {
      continue;
    }
    // The handle and result are copied out now because removing the handle from the multi handle
    // invalidates msg.
    CURL* easy = msg->easy_handle;
    CURLcode result = msg->data.result;
    Transfer* raw = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
    curl_multi_remove_handle(multi, easy);
    if (raw == nullptr) {
      continue;
    }
    auto it = transfers_.find(raw->id);
    if (it == transfers_.end()) {
      continue;
    }
    // Out of the map before the callback runs, so a callback that cancels its own id or sends
    // another request cannot disturb this transfer.
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    transfers_.erase(it);

    HttpResponse response;
    // This means only that the exchange completed. A 404 lands here too, with its status and body
    // set and no error text.
    if (result == CURLE_OK) {
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
      response.body = std::move(transfer->response_body);
    } else if (transfer->too_large) {
      response.error =
          "response larger than " + std::to_string(transfer->request.max_response_bytes) + " bytes";
    } else {
      response.timed_out = result == CURLE_OPERATION_TIMEDOUT;
      response.error = curl_easy_strerror(result);
    }
    finish(std::move(transfer), std::move(response));
  }
}

void CurlHttpClient::finish(std::unique_ptr<Transfer> transfer, HttpResponse response) {
  HttpCallback done = std::move(transfer->done);
  transfer.reset();  // frees the handle before user code can send more
  if (done) {
    runGuarded([&] { done(response); });
  }
}

// Early failures are counted by their callbacks, so a cancelled one no longer counts although its
// response is still queued.
std::size_t CurlHttpClient::pending() const {
  return transfers_.size() + early_callbacks_.size() + deferred_.size();
}

void CurlHttpClient::pollFor(double max_wait_sec) {
  // Work that is already waiting needs no socket activity, so sleeping first would only delay it.
  if (!early_failures_.empty() || !deferred_.empty() || multi_ == nullptr) {
    poll();
    return;
  }
  int fds = 0;
  curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, static_cast<int>(toMs(max_wait_sec)),
                  &fds);
  poll();
}

bool CurlHttpClient::closeIdleConnections() {
  if (!transfers_.empty()) {
    return false;
  }
  // The connection cache belongs to the multi handle; a fresh one starts empty.
  if (multi_ != nullptr) {
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
  }
  // If this fails, multi_ is null and later requests are answered with an early failure.
  multi_ = curl_multi_init();
  return multi_ != nullptr;
}

namespace {

std::mutex& defaultMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<HttpTransport>& defaultSlot() {
  static std::shared_ptr<HttpTransport> slot;
  return slot;
}

}  // namespace

HttpTransport& defaultHttp() {
  std::lock_guard lock(defaultMutex());
  auto& slot = defaultSlot();
  if (!slot) {
    slot = std::make_shared<CurlHttpClient>();
  }
  return *slot;
}

// After a null pointer is set, the next defaultHttp call creates a new curl client.
void setDefaultHttp(std::shared_ptr<HttpTransport> transport) {
  std::lock_guard lock(defaultMutex());
  defaultSlot() = std::move(transport);
}

void pollHttp() {
  // The mutex is released before poll runs, so callbacks may call defaultHttp themselves without a
  // deadlock.
  defaultHttp().poll();
}

}  // namespace platform
