#include "ads/rewarded_videos.hpp"

#include <utility>

#include <spdlog/spdlog.h>

namespace quillo::ads {
namespace {

std::unique_ptr<AdNetwork>& installed() {
  static std::unique_ptr<AdNetwork> network;
  return network;
}

}  // namespace

void RewardedVideos::Install(std::unique_ptr<AdNetwork> network) {
  installed() = std::move(network);
  spdlog::info("ads: rewarded videos through {}", NetworkName());
}

AdNetwork* RewardedVideos::Network() {
  return installed().get();
}

std::string_view RewardedVideos::NetworkName() {
  return installed() ? installed()->Name() : std::string_view("none");
}

bool RewardedVideos::IsLoaded(std::string_view placement) {
  return installed() && installed()->IsLoaded(placement);
}

bool RewardedVideos::IsShowing() {
  return installed() && installed()->IsShowing();
}

bool RewardedVideos::Show(std::string_view placement, std::function<void()> on_rewarded) {
  if (!IsLoaded(placement)) {
    spdlog::info("ads: no video ready for {}", placement);
    return false;
  }
  if (!installed()->Show(placement, std::move(on_rewarded))) {
    spdlog::warn("ads: the video for {} could not be shown", placement);
    return false;
  }
  return true;
}

}  // namespace quillo::ads
