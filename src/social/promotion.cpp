#include "social/promotion.hpp"

#include <algorithm>
#include <array>

#include "player/user_level.hpp"

namespace quillo::social {

int PromotionLevel(std::int32_t s) {
  // The lowest score of levels 2 to 10.
  static constexpr std::array<std::int32_t, 9> kFloors = {100,  300,  800,   1500, 3000,
                                                          5000, 9000, 13000, 17000};
  int level = 1;
  // Counts the floors reached, a score equal to a floor included: 800 passes 100, 300 and 800 and
  // gives level 4, while 799 gives 3. Below 100, negatives included, the level stays 1.
  for (std::int32_t floor : kFloors) {
    if (s >= floor) {
      ++level;
    }
  }
  return level;
}

std::string_view PromotionNickname(int level) {
  return UserLevelRules::Nicknames()[static_cast<std::size_t>(UserLevelRules::RankIndex(level))];
}

}  // namespace quillo::social
