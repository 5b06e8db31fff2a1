/*
 * Opens store pages through the platform's URL opener and keeps the flag that says the player has
 * rated. The CafeIntent functions append an id to a base address and pass it to openPage, which
 * logs a failure and tells the caller nothing. RateGame opens the game's own page and sets the
 * flag that IsGameRated reads.
 */
#include "framework/rating.hpp"

#include <spdlog/spdlog.h>

#include "framework/sound.hpp"
#include "platform/settings.hpp"
#include "platform/url_opener.hpp"

namespace quillo {
namespace {

void openPage(const std::string& page) {
  auto result = platform::UrlOpener::current().open(page);
  if (!result.opened) {
    spdlog::warn("market: {} did not open: {}", page, result.error);
  }
}

}  // namespace

void CafeIntent::OpenAPP(const std::string& packageName) {
  Sound::Effect(Sound::Others::Button);
  // Plain concatenation, with no separator added: the base address must end exactly where the id
  // begins.
  openPage(StoreLinkSettings::storePageAddress + packageName);
}

void CafeIntent::Like(const std::string& packageName) {
  Sound::Effect(Sound::Others::Button);
  openPage(StoreLinkSettings::storePageAddress + packageName);
}

void CafeIntent::OpenDeveloperWeb(const std::string& developerName) {
  openPage(StoreLinkSettings::developerPageAddress + developerName);
}

void CafeIntent::RateGameGooglePlay(const std::string& packageName) {
  openPage(StoreLinkSettings::googlePlayAddress + packageName);
}

}  // namespace quillo

namespace quillo::CUtils {

void RateGame() {
  // Both the worker and its hook may be unset, and calling an empty std::function would throw.
  if (JobWorker::instance && JobWorker::instance->onLink2Store) {
    JobWorker::instance->onLink2Store();
  }
  std::string page = StoreLinkSettings::GamePage();
  auto result = platform::UrlOpener::current().open(page);
  if (!result.opened) {
    spdlog::warn("rate: the store page {} did not open: {}", page, result.error);
  }
  // Recorded either way, as the player did ask to rate; the prompt then stays away.
  SetRateGame();
}

bool IsGameRated() {
  return platform::Settings::current().scrambled().getInt(kRateGameKey) == 1;
}

void SetRateGame() {
  platform::Settings::current().scrambled().setInt(kRateGameKey, 1);
}

}  // namespace quillo::CUtils
