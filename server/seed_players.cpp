/*
 * Fills a store with repeatable sample players: each index maps to a fixed device id, whose player
 * is looked up or created, then given a name, avatar and scores drawn from one seeded generator.
 */
#include "seed_players.hpp"

#include <random>

#include <spdlog/spdlog.h>

namespace quillo::devserver {

int seedPlayers(Store& store, int count, std::uint32_t seed) {
  // Twelve first and six last names make 72 pairs, so a larger count must repeat some and rely on
  // the numbered fallback.
  static const char* const kFirst[] = {"سارا", "علی",  "مریم", "رضا",  "نگار",  "حسین",
                                       "زهرا", "امید", "لیلا", "کاوه", "شیرین", "بهرام"};
  static const char* const kLast[] = {"کرمانی", "تهرانی", "شیرازی", "رشتی", "تبریزی", "یزدی"};
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> score(0, 20000);
  std::uniform_int_distribution<int> avatar(1, 4);
  int created = 0;
  for (int i = 0; i < count; ++i) {
    const std::string device = "seed-" + std::to_string(seed) + "-" + std::to_string(i);
    auto player = store.playerByDevice(device);
    if (!player) {
      player = store.createDevicePlayer(device);
    }
    if (!player) {
      spdlog::error("devserver: could not seed player {}", device);
      // Skipping here draws nothing from rng, so later players get the values this one would have
      // had.
      continue;
    }
    std::string name =
        std::string(kFirst[rng() % std::size(kFirst)]) + " " + kLast[rng() % std::size(kLast)];
    // Names are unique; a taken one gets the player's number.
    if (!store.setDisplayName(player->row, name)) {
      store.setDisplayName(player->row, name + " " + std::to_string(i + 1));
    }
    store.setAvatarUrl(player->row, std::to_string(avatar(rng)));
    // Both bounds are inclusive; integer division then gives the league 0 to 2000, e.g. 12345
    // becomes 1234.
    const int overall = score(rng);
    store.updateStatistics(player->row, {{kOverallStat, overall, std::nullopt},
                                         {kLeagueStat, overall / 10, std::nullopt}});
    // Counts players already present as well as new ones.
    ++created;
  }
  spdlog::info("devserver: seeded {} players", created);
  return created;
}

}  // namespace quillo::devserver
