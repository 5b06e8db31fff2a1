/*
 * Fetches a question file over HTTP and turns the answer into questions or a reason for failure.
 * Start and Cancel both advance one generation number; a callback carries the number it was
 * started under and reports nothing once that has moved on.
 */
#include "exam/exam_download.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

namespace quillo::exam {

void ExamDownload::Start(const std::string& url, double timeout_sec, Done done) {
  Cancel();
  ++started_;
  const std::uint64_t generation = ++generation_;
  if (url.empty()) {
    // Answered later like any other download, never inside Start.
    running_ = true;
    http_.deferToPoll([this, generation, done = std::move(done)] {
      if (generation != generation_) {
        return;
      }
      running_ = false;
      Result r;
      r.error = "no exam address";
      done(r);
    });
    return;
  }
  platform::HttpRequest request;
  request.url = url;
  request.total_timeout_sec = timeout_sec;
  // Connecting may not outlast the whole request: with 15 seconds in total, a connect limit of 20
  // becomes 15 and one of 10 stays.
  request.connect_timeout_sec = std::min(request.connect_timeout_sec, timeout_sec);
  request.max_response_bytes = kMaxFileBytes;
  running_ = true;
  in_flight_ = http_.send(std::move(request), [this, generation, done = std::move(done)](
                                                  const platform::HttpResponse& response) {
    if (generation != generation_) {
      return;  // a later download or a cancel took over
    }
    // Cleared before done runs, so a Start made from inside it finds no request to cancel.
    in_flight_ = 0;
    running_ = false;
    done(Judge(response));
  });
}

void ExamDownload::Cancel() {
  // Advanced even with no request in flight, since the deferred empty-address answer has no id to
  // cancel.
  ++generation_;
  if (in_flight_ != 0) {
    http_.cancel(in_flight_);
  }
  in_flight_ = 0;
  running_ = false;
}

ExamDownload::Result ExamDownload::Judge(const platform::HttpResponse& response) {
  Result r;
  if (!response.transportOk()) {
    r.error = response.timed_out ? "timed out" : response.error;
  } else if (response.status < 200 || response.status >= 300) {
    r.error = "HTTP " + std::to_string(response.status);
  } else if (response.body.size() > kMaxFileBytes) {
    r.error = "the file is over " + std::to_string(kMaxFileBytes) + " bytes";
  } else {
    r.file = parseQuestionFile(response.body);
    if (!r.file.ok()) {
      r.error = r.file.error;
    }
  }
  return r;
}

}  // namespace quillo::exam
