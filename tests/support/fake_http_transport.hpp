/*
 * Two HTTP transports for tests. FakeHttpTransport queues each request, lets answer() or the
 * responder fill in a response, and runs the callback only from poll(). RecordingTransport
 * forwards every call to another transport and keeps a copy of each request sent.
 */
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/http_transport.hpp"

namespace testsupport {

// An HttpTransport that keeps requests until the test answers them. Answers are
// delivered from poll() like the real client does. A responder, when set, answers
// every new request automatically (on the next poll).
class FakeHttpTransport final : public platform::HttpTransport {
 public:
  struct Pending {
    platform::HttpRequestId id = 0;
    platform::HttpRequest request;
    platform::HttpCallback done;
    bool answered = false;
    platform::HttpResponse response;
  };

  std::function<platform::HttpResponse(const platform::HttpRequest&)> responder;
  std::vector<platform::HttpRequest> sent;  // every request, in order

  platform::HttpRequestId send(platform::HttpRequest request,
                               platform::HttpCallback done) override {
    // Copied before the move below, so the record outlasts the request's answer or cancellation.
    sent.push_back(request);
    Pending p{next_id_++, std::move(request), std::move(done), false, {}};
    // The responder runs inside send(), but the callback still waits for poll().
    if (responder) {
      p.response = responder(p.request);
      p.answered = true;
    }
    pending_.push_back(std::move(p));
    return pending_.back().id;
  }
  void cancel(platform::HttpRequestId id) override {
    // An answered request can be cancelled too, as long as poll() has not collected it yet; its
    // callback then never runs. An unknown id changes nothing.
    std::erase_if(pending_, [&](const Pending& p) { return p.id == id; });
  }
  void poll() override {
    // Taken out first, so a function deferred by one of these runs at the next poll(). A request
    // that one of them sends with a responder set is still delivered in this poll, as the scan
    // comes afterwards.
    auto deferred = std::move(deferred_);
    deferred_.clear();
    for (auto& fn : deferred) {
      fn();
    }
    // Answered requests leave pending_ before any callback runs, because a callback may call
    // send() or cancel() and so invalidate an iterator into it.
    std::vector<Pending> ready;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->answered) {
        ready.push_back(std::move(*it));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& p : ready) {
      if (p.done) {
        p.done(p.response);
      }
    }
  }
  std::size_t pending() const override { return pending_.size() + deferred_.size(); }
  void deferToPoll(std::function<void()> fn) override { deferred_.push_back(std::move(fn)); }

  // Answers the oldest unanswered request whose URL contains `url_part`; false if none.
  bool answer(const std::string& url_part, platform::HttpResponse response) {
    // Requests are stored in sending order, so two to the same URL are answered one after the
    // other by two calls.
    for (auto& p : pending_) {
      if (!p.answered && p.request.url.find(url_part) != std::string::npos) {
        p.response = std::move(response);
        p.answered = true;
        return true;
      }
    }
    return false;
  }
  static platform::HttpResponse ok(std::string body, long status = 200) {
    platform::HttpResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  static platform::HttpResponse failure(std::string error, bool timed_out = false) {
    platform::HttpResponse r;
    r.error = std::move(error);
    r.timed_out = timed_out;
    return r;
  }
  std::size_t unanswered() const {
    std::size_t n = 0;
    for (const auto& p : pending_) {
      n += p.answered ? 0 : 1;
    }
    return n;
  }

 private:
  platform::HttpRequestId next_id_ = 1;
  std::vector<Pending> pending_;
  std::vector<std::function<void()>> deferred_;
};

// Wraps a real transport and records what goes through it.
class RecordingTransport final : public platform::HttpTransport {
 public:
  // Only a reference is kept, so the inner transport must outlive this one.
  explicit RecordingTransport(platform::HttpTransport& inner) : inner_(inner) {}
  std::vector<platform::HttpRequest> sent;

  platform::HttpRequestId send(platform::HttpRequest request,
                               platform::HttpCallback done) override {
    sent.push_back(request);
    return inner_.send(std::move(request), std::move(done));
  }
  void cancel(platform::HttpRequestId id) override { inner_.cancel(id); }
  void poll() override { inner_.poll(); }
  std::size_t pending() const override { return inner_.pending(); }
  void deferToPoll(std::function<void()> fn) override { inner_.deferToPoll(std::move(fn)); }

  // Returns how many requests went to a URL containing the text.
  std::size_t count(const std::string& url_part) const {
    // Counts since construction, cancelled requests included, as cancel() leaves sent alone.
    std::size_t n = 0;
    for (const auto& r : sent) {
      n += r.url.find(url_part) != std::string::npos ? 1 : 0;
    }
    return n;
  }

 private:
  platform::HttpTransport& inner_;
};

}  // namespace testsupport
