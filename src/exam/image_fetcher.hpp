#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "exam/image_cache.hpp"
#include "platform/http_transport.hpp"

namespace quillo::exam {

// Fetches the exam's pictures into the cache ahead of play, one address at a
// time in question order. An address already cached is skipped; a failed
// attempt (no answer, a status outside 2xx, a body that is not a picture or
// is the 8x8 error picture) is tried again a second later, three attempts in
// all, then the address is listed as faulty and its question is skipped.
class ImageFetcher {
 public:
  struct Settings {
    double timeout_sec = 15.0;
    double retry_delay_sec = 1.0;
    int attempts = 3;
    std::size_t max_bytes = std::size_t{4} << 20;
  };

  ImageFetcher(const ImageCache& cache, platform::HttpTransport& http, Settings settings);
  ImageFetcher(const ImageFetcher&) = delete;
  ImageFetcher& operator=(const ImageFetcher&) = delete;
  ~ImageFetcher();

  // Starts over on these addresses (duplicates fetched once); forgets the faulty list.
  void Start(const std::vector<std::string>& links);
  // Stops fetching (the run is over); an answer still on its way is dropped.
  void Stop();
  // Moves the wait between attempts on by game time.
  void Update(double dt_sec);

  bool IsFaulty(const std::string& url) const;
  const std::deque<std::string>& ImageLinks() const { return links_; }
  const std::vector<std::string>& FaultyLinks() const { return faulty_; }
  bool Busy() const { return !links_.empty(); }
  // Requests sent since the fetcher was made.
  int RequestsSent() const { return requests_; }

 private:
  void Next();
  void Request();
  void Answered(std::uint64_t generation, const platform::HttpResponse& response);
  void FailAttempt(const std::string& why);

  const ImageCache& cache_;
  platform::HttpTransport& http_;
  Settings settings_;
  std::deque<std::string> links_;
  std::vector<std::string> faulty_;
  std::uint64_t generation_ = 0;
  platform::HttpRequestId in_flight_ = 0;
  int attempt_ = 0;
  double wait_sec_ = -1.0;  // >= 0: waiting to try again
  int requests_ = 0;
};

}  // namespace quillo::exam
