#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quillo::ads {

// The two kinds of ad the game shows, by the numbers the networks use.
enum class AdType : int { Interstitial = 3, RewardedVideo = 128 };

// Why an ad did not load.
enum class LoadError { NoInternet, NoFill, Internal };

// What a network reports. Every report arrives on the game's thread in a later
// frame, never inside the call that caused it.
struct AdEvents {
  std::function<void(AdType)> loaded;
  std::function<void(AdType, LoadError)> loadFailed;
  std::function<void(AdType)> shown;
  std::function<void(AdType)> showFailed;
  // The ad went away; `finished` says a rewarded video was watched to its end.
  // At most one close, and so at most one finished, per shown ad.
  std::function<void(AdType, bool finished)> closed;
};

// The one small interface both networks' facades stand on.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  virtual std::string_view Name() const = 0;
  virtual void SetEvents(AdEvents events) = 0;
  // Asks for an ad of the type; answered by loaded or loadFailed.
  virtual void Cache(AdType type) = 0;
  virtual bool IsLoaded(AdType type) const = 0;
  // True when the loaded ad is a cheap stand-in the network keeps for lean times.
  virtual bool IsPrecache(AdType type) const = 0;
  // Shows the loaded ad; false when there is none (nothing will be reported).
  virtual bool Show(AdType type) = 0;
  virtual bool IsShowing() const = 0;
};

}  // namespace quillo::ads
