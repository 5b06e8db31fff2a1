#include "ads/tapligh.hpp"

#include <algorithm>
#include <cctype>

#include <spdlog/spdlog.h>

namespace quillo::ads {

TaplighInterface& TaplighInterface::Instance() {
  static TaplighInterface t;
  return t;
}

bool TaplighInterface::WellFormedToken(const std::string& token) {
  return token.size() == 30 && std::all_of(token.begin(), token.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

void TaplighInterface::subscribe() {
  if (subscription_) {
    Networks::Unsubscribe(subscription_);
  }
  AdEvents e;
  e.loaded = [this](AdType t) {
    if (t != AdType::RewardedVideo || loading_unit_.empty()) {
      return;
    }
    const std::string unit = std::exchange(loading_unit_, {});
    if (on_ready_) {
      on_ready_(unit, "ad-" + std::to_string(++ad_tokens_));
    }
  };
  e.loadFailed = [this](AdType t, LoadError why) {
    if (t != AdType::RewardedVideo || loading_unit_.empty()) {
      return;
    }
    const std::string unit = std::exchange(loading_unit_, {});
    const LoadErrorStatus status = why == LoadError::NoInternet
                                       ? LoadErrorStatus::NO_INTERNET_ACCESS
                                   : why == LoadError::NoFill ? LoadErrorStatus::NO_AD_READY
                                                              : LoadErrorStatus::INTERNAL_ERROR;
    if (on_error_) {
      on_error_(unit, status);
    }
  };
  e.showFailed = [this](AdType t) {
    if (t != AdType::RewardedVideo || showing_unit_.empty()) {
      return;
    }
    showing_unit_.clear();
    if (on_ad_) {
      on_ad_(AdResult::INTERNAL_ERROR, token_);
    }
  };
  e.closed = [this](AdType t, bool finished) {
    if (t != AdType::RewardedVideo || showing_unit_.empty()) {
      return;
    }
    // One close per shown video, so one full view at the most.
    showing_unit_.clear();
    if (finished && on_reward_) {
      on_reward_("hint");
    }
    if (on_ad_) {
      on_ad_(
          finished ? AdResult::AD_VIDEO_CLOSED_AFTER_FULL_VIEW : AdResult::AD_VIDEO_CLOSED_ON_VIEW,
          token_);
    }
  };
  subscription_ = Networks::Subscribe(std::move(e));
}

void TaplighInterface::InitializeTapligh(const std::string& token) {
  token_ = token;
  initialized_ = WellFormedToken(token) && Networks::Current() != nullptr;
  if (!initialized_) {
    spdlog::warn("Tapligh: not initialised (no network or a malformed token)");
    return;
  }
  subscribe();
}

void TaplighInterface::LoadAd(const std::string& unitCode) {
  AdNetwork* n = Networks::Current();
  // The network is looked up again because it may have been removed since initialisation; both
  // cases report BAD_TOKEN_USED.
  if (!initialized_ || !n) {
    later([this, unitCode] {
      if (on_error_) {
        on_error_(unitCode, LoadErrorStatus::BAD_TOKEN_USED);
      }
    });
    return;
  }
  // A video that is already loaded may bring no new loaded event (the test network's Cache returns
  // silently), so the answer is queued here.
  if (n->IsLoaded(AdType::RewardedVideo)) {
    later([this, unitCode] {
      if (on_ready_) {
        on_ready_(unitCode, "ad-" + std::to_string(++ad_tokens_));
      }
    });
    return;
  }
  // Noted before Cache, so a report made during that call would still find its unit.
  loading_unit_ = unitCode;
  n->Cache(AdType::RewardedVideo);
}

void TaplighInterface::ShowAd(const std::string& unitCode) {
  AdNetwork* n = Networks::Current();
  if (!initialized_ || !n || n->IsShowing() || !n->Show(AdType::RewardedVideo)) {
    later([this] {
      if (on_ad_) {
        on_ad_(AdResult::NO_AD_READY, token_);
      }
    });
    return;
  }
  showing_unit_ = unitCode;
}

void TaplighInterface::VerifyToken(const std::string& token) {
  // Checks only the token's form; no server is asked.
  const TokenResult r =
      WellFormedToken(token) ? TokenResult::SUCCESS : TokenResult::TOKEN_NOT_FOUND;
  later([this, r] {
    if (on_token_) {
      on_token_(r);
    }
  });
}

// The queue is emptied before the calls run, so an answer queued by a listener waits for the next
// Flush.
void TaplighInterface::Flush() {
  auto due = std::move(queue_);
  queue_.clear();
  for (auto& fn : due) {
    fn();
  }
}

}  // namespace quillo::ads
