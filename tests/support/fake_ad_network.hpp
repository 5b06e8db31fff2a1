#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/rewarded_videos.hpp"

namespace testsupport {

// A scripted ad network: the test says which placements are loaded, sees every
// video asked for, and ends the one showing as watched or closed early.
class FakeAdNetwork : public quillo::ads::AdNetwork {
 public:
  std::set<std::string, std::less<>> loaded;
  std::vector<std::string> shown;

  std::string_view Name() const override { return "fake"; }
  bool IsLoaded(std::string_view placement) const override {
    return loaded.find(placement) != loaded.end();
  }
  bool IsShowing() const override { return static_cast<bool>(pending_); }
  bool Show(std::string_view placement, std::function<void()> on_rewarded) override {
    shown.emplace_back(placement);
    if (auto it = loaded.find(placement); it != loaded.end()) {
      loaded.erase(it);
    }
    pending_ = std::move(on_rewarded);
    return true;
  }

  // The showing video was watched through: its reward runs once.
  void Finish() {
    auto reward = std::move(pending_);
    pending_ = nullptr;
    if (reward) {
      reward();
    }
  }
  // The showing video was closed before its end: no reward.
  void CloseEarly() { pending_ = nullptr; }

 private:
  std::function<void()> pending_;
};

}  // namespace testsupport
