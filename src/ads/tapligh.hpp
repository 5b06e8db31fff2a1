#pragma once

#include <deque>
#include <functional>
#include <string>

#include "ads/networks.hpp"

namespace quillo::ads {

// Tapligh's results, by the network's own numbers.
enum class AdResult {
  NO_INTERNET_ACCESS = 0,
  BAD_TOKEN_USED = 1,
  NO_AD_READY = 2,
  INTERNAL_ERROR = 3,
  AD_AVAILABLE = 4,
  AD_VIEWED_COMPLETELY = 5,
  AD_CLICKED = 6,
  AD_IMAGE_CLOSED = 7,
  AD_VIDEO_CLOSED_AFTER_FULL_VIEW = 8,
  AD_VIDEO_CLOSED_ON_VIEW = 9,
  LOAD_ERROR_STATUS = 10,
};
enum class LoadErrorStatus {
  NO_INTERNET_ACCESS = 0,
  BAD_TOKEN_USED = 1,
  AD_UNIT_DISABLED = 2,
  AD_UNIT_NOT_FOUND = 3,
  INTERNAL_ERROR = 4,
  NO_AD_READY = 5,
  AD_UNIT_NOT_READY = 6,
};
enum class TokenResult {
  TOKEN_NOT_FOUND = 0,
  TOKEN_EXPIRED = 1,
  NOT_USED = 2,
  SUCCESS = 3,
  INTERNAL_ERROR = 4
};

// The Tapligh network's calls, over the network installed for the run (its
// rewarded videos). Every answer comes in a later frame, never inside a call;
// a video this facade showed reports AD_VIDEO_CLOSED_AFTER_FULL_VIEW at most once.
class TaplighInterface {
 public:
  static TaplighInterface& Instance();

  void InitializeTapligh(const std::string& token);
  bool IsInitializeDone() const { return initialized_; }
  void LoadAd(const std::string& unitCode);
  void ShowAd(const std::string& unitCode);
  void VerifyToken(const std::string& token);
  std::string GetTaplighVersion() const { return "2.0.0-test"; }
  void SetTestEnable(bool on) { test_ = on; }
  bool TestEnabled() const { return test_; }

  void OnAdListener(std::function<void(AdResult, const std::string& token)> fn) {
    on_ad_ = std::move(fn);
  }
  void OnLoadReadyListener(
      std::function<void(const std::string& unit, const std::string& token)> fn) {
    on_ready_ = std::move(fn);
  }
  void OnLoadErrorListener(std::function<void(const std::string& unit, LoadErrorStatus)> fn) {
    on_error_ = std::move(fn);
  }
  void OnTokenVerifyFinishedListener(std::function<void(TokenResult)> fn) {
    on_token_ = std::move(fn);
  }
  void OnRewardReadyListener(std::function<void(const std::string& reward)> fn) {
    on_reward_ = std::move(fn);
  }

  // Hands over answers that have no network report of their own (the token's);
  // the videos' clock calls it once a frame.
  void Flush();
  // True for a token of 30 capital letters and digits.
  static bool WellFormedToken(const std::string& token);

 private:
  TaplighInterface() = default;
  void subscribe();
  void later(std::function<void()> fn) { queue_.push_back(std::move(fn)); }

  bool initialized_ = false;
  bool test_ = false;
  std::string token_;
  std::string loading_unit_;
  std::string showing_unit_;
  int ad_tokens_ = 0;
  Networks::Subscription subscription_ = 0;
  std::deque<std::function<void()>> queue_;
  std::function<void(AdResult, const std::string&)> on_ad_;
  std::function<void(const std::string&, const std::string&)> on_ready_;
  std::function<void(const std::string&, LoadErrorStatus)> on_error_;
  std::function<void(TokenResult)> on_token_;
  std::function<void(const std::string&)> on_reward_;
};

}  // namespace quillo::ads
