#include "player/currency_handler.hpp"

#include <spdlog/spdlog.h>

#include "platform/settings.hpp"
#include "player/currency_controller.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {
namespace {

// Looked up on every call, so stores installed later are used at once and no reference to closed
// ones is kept.
platform::ObscuredStore& store() {
  return platform::Settings::current().obscured();
}

std::int32_t getInt(const char* key) {
  return store().getInt(key);
}
void setInt(const char* key, std::int32_t value) {
  store().setInt(key, value);
}

}  // namespace

// Makes a getter and setter pair sharing one key, so the two can't drift apart. The key is the
// stored name and may differ from the method name, as with ExtraWordStep and "ExtraWordSteps";
// changing it would make values already saved read as 0.
#define QUILLO_INT_KEY(Name, Key)                       \
  std::int32_t CurrencyHandler::Get##Name() {           \
    return getInt(Key);                                 \
  }                                                     \
  void CurrencyHandler::Set##Name(std::int32_t value) { \
    setInt(Key, value);                                 \
  }

QUILLO_INT_KEY(CurrencyHandler, "CurrencyHandler")
QUILLO_INT_KEY(FirstLevelStepScore, "FirstLevelStepScore")
QUILLO_INT_KEY(FirstLevelStepPrize, "FirstLevelStepPrize")
QUILLO_INT_KEY(LevelPrizeMount, "LevelPrizeMount")
QUILLO_INT_KEY(HintCoin, "HintCoin")
QUILLO_INT_KEY(ExtraWordTarget, "ExtraWordTarget")
QUILLO_INT_KEY(ExtraWordStep, "ExtraWordSteps")
QUILLO_INT_KEY(ExtraWordsStackPrize, "ExtraWordsStackPrize")
QUILLO_INT_KEY(VideoPrizeMount, "VideoPrizeMount")
QUILLO_INT_KEY(UpdatePrizeMount, "UpdatePrizeMount")
QUILLO_INT_KEY(DailyTimeInSeconds, "DailyTimeInSeconds")
QUILLO_INT_KEY(ReferralPrizeMount, "ReferralPrizeMount")
QUILLO_INT_KEY(UserAvatarNum, "UserAvatarNum")
QUILLO_INT_KEY(UserlastUserExamNumber, "UserlastUserExamNumber")
QUILLO_INT_KEY(UserlastLeaguePeriodNumber, "UserlastLeaguePeriodNumber")
QUILLO_INT_KEY(UserLeagueScore, "UserLeagueScore")
QUILLO_INT_KEY(Level1StarsCount, "Level1StarsCount")
QUILLO_INT_KEY(AllowedVideoRewardNum, "AllowedVideoRewardNum")
QUILLO_INT_KEY(LastLevelCompletedWordStack, "LastLevelCompletedWordStack")
QUILLO_INT_KEY(UserWordStackScore, "UserWordStackScore")
QUILLO_INT_KEY(ExamsTaken, "ExamsTaken")

#undef QUILLO_INT_KEY

std::string CurrencyHandler::GetPlayerReferral() {
  return store().getString("PlayerReferralId");
}
void CurrencyHandler::SetPlayerReferral(std::string_view value) {
  store().setString("PlayerReferralId", value);
}
std::string CurrencyHandler::GetPlayerDisplayName() {
  return store().getString("PlayerDisplayName");
}
void CurrencyHandler::SetPlayerDisplayName(std::string_view value) {
  store().setString("PlayerDisplayName", value);
}
std::int64_t CurrencyHandler::GetCurServerTime() {
  return store().getLong("CurServerTime_");
}
void CurrencyHandler::SetCurServerTime(std::int64_t value) {
  store().setLong("CurServerTime_", value);
}
std::string CurrencyHandler::GetWordStackLevels() {
  return store().getString("WordStackLevel");
}
void CurrencyHandler::SetWordStackLevels(std::string_view value) {
  store().setString("WordStackLevel", value);
}

// Tells an absent record from a stored 0, which the getter returns alike.
bool CurrencyHandler::HasCurrencyRecord() {
  return store().has("CurrencyHandler");
}

bool CurrencyHandler::Alert() {
  GameDataController* game = GameDataController::instance;
  if (game == nullptr) {
    spdlog::error("player: the coin check ran before the player data was loaded");
    return false;
  }
  const std::int32_t record = GetCurrencyHandler();
  if (game->coins.get() == record) {
    return true;
  }
  spdlog::warn("player: the coin balance {} disagrees with its record {}; the balance is cleared",
               game->coins.get(), record);
  game->coins.set(0);
  game->Save();
  SetCurrencyHandler(0);
  // Every coin label on screen shows the cleared balance.
  CurrencyController::onBalanceChanged.Raise();
  return false;
}

// Overwrites whatever is stored, coin record included. The extra-word step isn't set here; the
// start routine does that when it reads 0.
void CurrencyHandler::WriteFirstRunValues(std::int32_t coins) {
  SetCurrencyHandler(coins);
  SetFirstLevelStepScore(400);
  SetFirstLevelStepPrize(100);
  SetLevelPrizeMount(7);
  SetHintCoin(50);
  SetExtraWordTarget(5);
  SetExtraWordsStackPrize(15);
  SetVideoPrizeMount(kVideoPrizeMount);
  SetUpdatePrizeMount(130);
  SetDailyTimeInSeconds(86400);
  SetAllowedVideoRewardNum(3);
  // Nothing else ever writes the referral prize; without it an invitation pays 0.
  SetReferralPrizeMount(kFirstRunReferralPrizeMount);
}

// Fills gaps only: a key holding 0 counts as present and is kept. The keys and amounts repeat
// those of the full first-run write, so a change to one list must be made in the other.
void CurrencyHandler::WriteMissingFirstRunValues(std::int32_t coins) {
  const std::pair<const char*, std::int32_t> values[] = {
      {"CurrencyHandler", coins},
      {"FirstLevelStepScore", 400},
      {"FirstLevelStepPrize", 100},
      {"LevelPrizeMount", 7},
      {"HintCoin", 50},
      {"ExtraWordTarget", 5},
      {"ExtraWordsStackPrize", 15},
      {"VideoPrizeMount", kVideoPrizeMount},
      {"UpdatePrizeMount", 130},
      {"DailyTimeInSeconds", 86400},
      {"AllowedVideoRewardNum", 3},
      {"ReferralPrizeMount", kFirstRunReferralPrizeMount},
  };
  for (const auto& [key, value] : values) {
    if (!store().has(key)) {
      setInt(key, value);
    }
  }
}

void CurrencyHandler::RunStartRoutine() {
  // An absent step reads 0 too. Setting it to 1 keeps later calls from resetting the target to 5
  // while the step stays nonzero.
  if (GetExtraWordStep() == 0) {
    SetExtraWordStep(1);
    SetExtraWordTarget(5);
    if (GameDataController::instance != nullptr) {
      GameDataController::instance->Save();
    }
  }
  // Any other stored amount is brought back to the constant on each call, so changing the constant
  // also reaches existing profiles.
  if (GetVideoPrizeMount() != kVideoPrizeMount) {
    SetVideoPrizeMount(kVideoPrizeMount);
  }
}

}  // namespace quillo
