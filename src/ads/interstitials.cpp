#include "ads/interstitials.hpp"

#include <spdlog/spdlog.h>

#include "ads/appodeal.hpp"
#include "ads/rewarded_videos.hpp"
#include "engine/app.hpp"
#include "framework/dialog_controller.hpp"

namespace quillo::ads {
namespace {

int& stepNumber() {
  static int n = 0;
  return n;
}

}  // namespace

// The count starts at 0 before the first moment, so counts 1, 3, 6 and 9 are the 2nd, 4th, 7th and
// 10th moments.
bool Interstitials::Due(int step) {
  return step == 1 || (step > 0 && step % 3 == 0);
}

int Interstitials::step() {
  return stepNumber();
}

void Interstitials::ResetPace() {
  stepNumber() = 0;
}

bool Interstitials::OfferMoment() {
  engine::App* app = engine::App::instance();
  const bool busy = DialogController::AnyDialogShowing() || RewardedVideos::IsShowing() ||
                    RewardedVideos::Waiting() || (app && app->input().pointerHeld());
  if (busy) {
    // Not a moment at all: nothing is counted.
    return false;
  }
  int& n = stepNumber();
  bool shown = false;
  if (Due(n)) {
    if (Appodeal::isLoaded(Appodeal::INTERSTITIAL) &&
        !Appodeal::isPrecache(Appodeal::INTERSTITIAL)) {
      shown = Appodeal::show(Appodeal::INTERSTITIAL);
    } else {
      // Asked for now; the next moment acts again.
      --n;
      Appodeal::cache(Appodeal::INTERSTITIAL);
    }
  }
  ++n;
  if (!shown) {
    CacheAhead();
  }
  return shown;
}

void Interstitials::CacheAhead() {
  if (Appodeal::isInitialized() && !Appodeal::isLoaded(Appodeal::INTERSTITIAL)) {
    Appodeal::cache(Appodeal::INTERSTITIAL);
  }
}

}  // namespace quillo::ads
