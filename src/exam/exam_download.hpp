#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "exam/question_file.hpp"
#include "platform/http_transport.hpp"

namespace quillo::exam {

// Fetches one exam's question file. Success is an HTTP 2xx answer whose body
// is a playable exam file; anything else (no answer, an error status, an
// empty, broken or oversized file) is a failure with a reason. One download
// at a time: starting again, or cancelling, drops the earlier answer.
class ExamDownload {
 public:
  static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

  struct Result {
    QuestionFileResult file;  // file.ok() on success
    std::string error;        // empty on success
    bool ok() const { return error.empty(); }
  };
  using Done = std::function<void(const Result&)>;

  explicit ExamDownload(platform::HttpTransport& http) : http_(http) {}
  ExamDownload(const ExamDownload&) = delete;
  ExamDownload& operator=(const ExamDownload&) = delete;
  ~ExamDownload() { Cancel(); }

  void Start(const std::string& url, double timeout_sec, Done done);
  void Cancel();
  bool Running() const { return running_; }
  // Downloads started since the object was made.
  int Started() const { return started_; }

  // Judges one answer (also for tests): the questions, or why there are none.
  static Result Judge(const platform::HttpResponse& response);

 private:
  platform::HttpTransport& http_;
  platform::HttpRequestId in_flight_ = 0;
  bool running_ = false;
  std::uint64_t generation_ = 0;
  int started_ = 0;
};

}  // namespace quillo::exam
