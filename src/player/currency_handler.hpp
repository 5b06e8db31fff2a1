#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillo {

// The economy's settings and the small per-player counters, each a key of the
// obscured store with a getter and a setter (a setter writes at once, a getter
// reads every time), and the coin tamper check Alert() with its own record of
// the balance under "CurrencyHandler".
class CurrencyHandler {
 public:
  static std::int32_t GetCurrencyHandler();
  static void SetCurrencyHandler(std::int32_t value);
  static std::int32_t GetFirstLevelStepScore();
  static void SetFirstLevelStepScore(std::int32_t value);
  static std::int32_t GetFirstLevelStepPrize();
  static void SetFirstLevelStepPrize(std::int32_t value);
  static std::int32_t GetLevelPrizeMount();
  static void SetLevelPrizeMount(std::int32_t value);
  static std::int32_t GetHintCoin();
  static void SetHintCoin(std::int32_t value);
  static std::int32_t GetExtraWordTarget();
  static void SetExtraWordTarget(std::int32_t value);
  static std::int32_t GetExtraWordStep();
  static void SetExtraWordStep(std::int32_t value);
  static std::int32_t GetExtraWordsStackPrize();
  static void SetExtraWordsStackPrize(std::int32_t value);
  static std::int32_t GetVideoPrizeMount();
  static void SetVideoPrizeMount(std::int32_t value);
  static std::int32_t GetUpdatePrizeMount();
  static void SetUpdatePrizeMount(std::int32_t value);
  static std::int32_t GetDailyTimeInSeconds();
  static void SetDailyTimeInSeconds(std::int32_t value);
  static std::string GetPlayerReferral();
  static void SetPlayerReferral(std::string_view value);
  static std::int32_t GetReferralPrizeMount();
  static void SetReferralPrizeMount(std::int32_t value);
  static std::string GetPlayerDisplayName();
  static void SetPlayerDisplayName(std::string_view value);
  static std::int32_t GetUserAvatarNum();
  static void SetUserAvatarNum(std::int32_t value);
  static std::int32_t GetUserlastUserExamNumber();
  static void SetUserlastUserExamNumber(std::int32_t value);
  static std::int32_t GetUserlastLeaguePeriodNumber();
  static void SetUserlastLeaguePeriodNumber(std::int32_t value);
  static std::int32_t GetUserLeagueScore();
  static void SetUserLeagueScore(std::int32_t value);
  static std::int32_t GetLevel1StarsCount();
  static void SetLevel1StarsCount(std::int32_t value);
  static std::int64_t GetCurServerTime();
  static void SetCurServerTime(std::int64_t value);
  static std::int32_t GetAllowedVideoRewardNum();
  static void SetAllowedVideoRewardNum(std::int32_t value);
  static std::string GetWordStackLevels();
  static void SetWordStackLevels(std::string_view value);
  static std::int32_t GetLastLevelCompletedWordStack();
  static void SetLastLevelCompletedWordStack(std::int32_t value);
  static std::int32_t GetUserWordStackScore();
  static void SetUserWordStackScore(std::int32_t value);
  // Scored exam runs played to their end.
  static std::int32_t GetExamsTaken();
  static void SetExamsTaken(std::int32_t value);

  // Returns true when the tamper check's coin record is stored at all.
  static bool HasCurrencyRecord();
  // The coin tamper check: true while the balance agrees with its record;
  // otherwise clears the balance, saves, puts the record in step and returns false.
  static bool Alert();

  // Writes the economy's first-run values, in their fixed order, seeding the
  // coin record to agree with the given balance.
  static void WriteFirstRunValues(std::int32_t coins);
  // Writes the first-run values of the keys that are absent only, the coin
  // record included (seeded with the given balance); for settings that were lost.
  static void WriteMissingFirstRunValues(std::int32_t coins);

  // What the component does at the end of its first frame: puts the extra-word
  // step and target and the video prize back to their working values.
  static void RunStartRoutine();

  // The invitation prize per referral written at first run (nothing else sets it).
  static constexpr std::int32_t kFirstRunReferralPrizeMount = 50;
  static constexpr std::int32_t kVideoPrizeMount = 30;
};

}  // namespace quillo
