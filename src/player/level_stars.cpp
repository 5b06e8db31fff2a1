#include "player/level_stars.hpp"

namespace quillo {

int StarsForScore(float score, float total) {
  if (total <= 0.f || score <= 0.f) {
    return 0;
  }
  if (score >= total) {
    return 3;
  }
  if (score >= 0.66f * total) {
    return 2;
  }
  return score >= 0.33f * total ? 1 : 0;
}

}  // namespace quillo
