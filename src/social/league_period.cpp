/*
 * Compares the given league period with the stored one and clears the score when they differ.
 */
#include "social/league_period.hpp"

#include <spdlog/spdlog.h>

#include "player/currency_handler.hpp"

namespace quillo::social {

std::int32_t ApplyLeaguePeriod(std::optional<std::int32_t> period) {
  if (period && *period != CurrencyHandler::GetUserlastLeaguePeriodNumber()) {
    spdlog::info("league: period {} begins (was {}); league score starts from 0", *period,
                 CurrencyHandler::GetUserlastLeaguePeriodNumber());
    // Clearing comes first: if only this ran, the next call would still see a new period.
    CurrencyHandler::SetUserLeagueScore(0);
    CurrencyHandler::SetUserlastLeaguePeriodNumber(*period);
  }
  return CurrencyHandler::GetUserLeagueScore();
}

}  // namespace quillo::social
