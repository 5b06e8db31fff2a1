#include "exam/image_fetcher.hpp"

#include <algorithm>
#include <chrono>
#include <future>

#include <spdlog/spdlog.h>

namespace quillo::exam {

ImageFetcher::ImageFetcher(const ImageCache& cache, platform::HttpTransport& http,
                           Settings settings)
    : cache_(cache), http_(http), settings_(settings) {}

ImageFetcher::~ImageFetcher() {
  Stop();
}

void ImageFetcher::Start(const std::vector<std::string>& links) {
  Stop();
  faulty_.clear();
  for (const std::string& url : links) {
    if (std::find(links_.begin(), links_.end(), url) == links_.end()) {
      links_.push_back(url);
    }
  }
  Next();
}

void ImageFetcher::Stop() {
  ++generation_;
  // A decode under way is bounded by the size limits; its answer is dropped.
  check_ = {};
  checked_body_.clear();
  if (in_flight_ != 0) {
    http_.cancel(in_flight_);
    in_flight_ = 0;
  }
  links_.clear();
  wait_sec_ = -1.0;
}

bool ImageFetcher::IsFaulty(const std::string& url) const {
  return std::find(faulty_.begin(), faulty_.end(), url) != faulty_.end();
}

void ImageFetcher::Update(double dt_sec) {
  if (check_.valid() && check_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    Checked(check_.get());
    check_ = {};
  }
  if (wait_sec_ < 0.0) {
    return;
  }
  wait_sec_ -= dt_sec;
  if (wait_sec_ <= 0.0) {
    wait_sec_ = -1.0;
    Request();
  }
}

void ImageFetcher::Next() {
  while (!links_.empty() && cache_.Has(links_.front())) {
    links_.pop_front();
  }
  if (links_.empty()) {
    return;
  }
  attempt_ = 0;
  Request();
}

void ImageFetcher::Request() {
  if (links_.empty()) {
    return;
  }
  ++attempt_;
  ++requests_;
  platform::HttpRequest request;
  request.url = links_.front();
  request.total_timeout_sec = settings_.timeout_sec;
  // Keeps the connect limit from exceeding the limit for the whole request.
  request.connect_timeout_sec = std::min(request.connect_timeout_sec, settings_.timeout_sec);
  request.max_response_bytes = settings_.max_bytes;
  const std::uint64_t generation = generation_;
  in_flight_ = http_.send(std::move(request), [this, generation](const platform::HttpResponse& r) {
    Answered(generation, r);
  });
}

void ImageFetcher::Answered(std::uint64_t generation, const platform::HttpResponse& response) {
  if (generation != generation_ || links_.empty()) {
    return;  // stopped or started over since
  }
  in_flight_ = 0;
  if (!response.transportOk()) {
    FailAttempt(response.error);
    return;
  }
  if (response.status < 200 || response.status >= 300) {
    FailAttempt("HTTP " + std::to_string(response.status));
    return;
  }
  const engine::PictureLimits limits{settings_.max_width_px, settings_.max_height_px,
                                     settings_.max_bytes};
  const engine::PictureHeader header = engine::readPictureHeader(response.body, limits);
  if (!header.ok()) {
    Refuse(header.refused);
    return;
  }
  if (header.size.width_px == 8 && header.size.height_px == 8) {
    // The 8x8 picture is what an image server sends for one it could not make.
    cache_.Remove(links_.front());
    FailAttempt("the 8x8 error picture");
    return;
  }
  // The whole decode (a damaged picture is found only so) runs off the game thread.
  checked_body_ = response.body;
#if defined(__EMSCRIPTEN__)
  // The browser build has no threads; the header has bounded the picture, so
  // its decode runs here.
  std::promise<std::optional<engine::PictureSize>> decoded;
  decoded.set_value(engine::decodePictureSize(checked_body_, limits));
  check_ = decoded.get_future();
#else
  check_ = std::async(std::launch::async, [body = std::string_view(checked_body_), limits] {
    return engine::decodePictureSize(body, limits);
  });
#endif
}

void ImageFetcher::Checked(std::optional<engine::PictureSize> size) {
  const std::string body = std::move(checked_body_);
  checked_body_.clear();
  if (links_.empty()) {
    return;
  }
  if (!size) {
    cache_.Remove(links_.front());
    FailAttempt("not a picture");
    return;
  }
  if (auto error = cache_.Store(links_.front(), body)) {
    spdlog::error("exam: cannot keep the picture {}: {}", links_.front(), *error);
    faulty_.push_back(links_.front());
  }
  links_.pop_front();
  Next();
}

void ImageFetcher::Refuse(const std::string& why) {
  // Never decoded: the header alone would make the decoder take gigabytes.
  spdlog::warn("exam: picture {} refused: {}", links_.front(), why);
  cache_.Remove(links_.front());
  FailAttempt("refused: " + why);
}

bool ImageFetcher::WaitForCheck(std::chrono::milliseconds limit) {
  if (check_.valid() && check_.wait_for(limit) != std::future_status::ready) {
    return false;
  }
  Update(0.0);
  return true;
}

void ImageFetcher::FailAttempt(const std::string& why) {
  // With 3 attempts, failures 1 and 2 set the wait and failure 3 gives up. The address stays at
  // the front while waiting, so Busy remains true.
  if (attempt_ < settings_.attempts) {
    spdlog::warn("exam: picture {} failed ({}); trying again", links_.front(), why);
    wait_sec_ = settings_.retry_delay_sec;
    return;
  }
  spdlog::error("exam: picture {} failed {} times ({}); its question is skipped", links_.front(),
                attempt_, why);
  faulty_.push_back(links_.front());
  links_.pop_front();
  Next();
}

}  // namespace quillo::exam
