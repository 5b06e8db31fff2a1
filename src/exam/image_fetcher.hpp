#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/picture_file.hpp"
#include "exam/image_cache.hpp"
#include "platform/http_transport.hpp"

namespace quillo::exam {

// Fetches the exam's pictures into the cache ahead of play, one address at a
// time in question order. An address already cached is skipped; a failed
// attempt (no answer, a status outside 2xx, a body that is not a picture or
// is the 8x8 error picture) is tried again a second later, three attempts in
// all, then the address is listed as faulty and its question is skipped. A
// picture whose header is over the limits is refused unread, a failed
// attempt; one within them is decoded on a thread of its own before it is kept.
class ImageFetcher {
 public:
  struct Settings {
    double timeout_sec = 15.0;
    double retry_delay_sec = 1.0;
    int attempts = 3;
    std::size_t max_bytes = std::size_t{4} << 20;
    int max_width_px = 4096;
    int max_height_px = 4096;
  };

  ImageFetcher(const ImageCache& cache, platform::HttpTransport& http, Settings settings);
  ImageFetcher(const ImageFetcher&) = delete;
  ImageFetcher& operator=(const ImageFetcher&) = delete;
  ~ImageFetcher();

  // Starts over on these addresses (duplicates fetched once); forgets the faulty list.
  void Start(const std::vector<std::string>& links);
  // Stops fetching (the run is over); an answer still on its way is dropped.
  void Stop();
  // Moves the wait between attempts on by game time, and takes a finished check.
  void Update(double dt_sec);

  bool IsFaulty(const std::string& url) const;
  const std::deque<std::string>& ImageLinks() const { return links_; }
  const std::vector<std::string>& FaultyLinks() const { return faulty_; }
  bool Busy() const { return !links_.empty(); }
  // True while a downloaded picture is being decoded.
  bool Checking() const { return check_.valid(); }
  // Waits up to limit for the decode under way and takes its answer; false
  // when it is still going.
  bool WaitForCheck(std::chrono::milliseconds limit);
  // Requests sent since the fetcher was made.
  int RequestsSent() const { return requests_; }

 private:
  void Next();
  void Request();
  void Answered(std::uint64_t generation, const platform::HttpResponse& response);
  void FailAttempt(const std::string& why);
  void Refuse(const std::string& why);
  void Checked(std::optional<engine::PictureSize> size);

  const ImageCache& cache_;
  platform::HttpTransport& http_;
  Settings settings_;
  std::deque<std::string> links_;
  std::vector<std::string> faulty_;
  std::uint64_t generation_ = 0;
  platform::HttpRequestId in_flight_ = 0;
  int attempt_ = 0;
  double wait_sec_ = -1.0;                                 // >= 0: waiting to try again
  std::future<std::optional<engine::PictureSize>> check_;  // the decode under way
  std::string checked_body_;
  int requests_ = 0;
};

}  // namespace quillo::exam
