#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/obscured.hpp"
#include "platform/settings.hpp"
#include "player/game_data.hpp"

namespace quillo {

class CurrencyController;
class CurrencyHandler;
class GameDataController;

// Returns the version of this build of the game.
std::string BuildAppVersion();

// The coin balance: anyone may read it, only the economy may change it, so the
// tamper check's record and the balance can never drift apart by accident.
class CoinBalance {
 public:
  operator std::int32_t() const { return value_.get(); }  // NOLINT(google-explicit-constructor)
  std::int32_t get() const { return value_.get(); }

 private:
  friend class CurrencyController;
  friend class CurrencyHandler;
  friend class GameDataController;
  void set(std::int32_t value) { value_ = value; }

  platform::ObscuredInt value_{0};
};

// Owns the player's persistent progress for the life of the process: loads the
// save file (or its backup in the settings, or first-run values) when created,
// and saves the whole record on every Save(). A save is staged at once and made
// durable by the settings' end-of-frame commit: the settings (backup included)
// are committed first, then the save file is replaced atomically. Both carry a
// save number, so after a crash between the two steps the start-up sees that
// the file is one save behind and restores the newer backup instead.
class GameDataController final : public platform::CommitWriter {
 public:
  struct Options {
    // Folder of the save file (the data folder).
    std::filesystem::path data_dir;
    // The running app's version, recorded at first run.
    std::string app_version = BuildAppVersion();
    // The connectivity probe page the online screens fetch to see that the
    // internet works; a setting of the backend (empty: none configured).
    std::string network_status_url{};
  };
  // Where the record came from when the controller was created.
  enum class Source { SaveFile, Backup, FirstRun };

  static constexpr const char* kSaveFileName = "jsadhjfsdf.dat";
  static constexpr int kFirstRunCoins = 300;

  // The singleton; set by the first controller created, cleared when it goes.
  static inline GameDataController* instance = nullptr;

  // Wakes: becomes the instance (unless one exists) and loads the record.
  explicit GameDataController(Options options);
  ~GameDataController() override;
  GameDataController(const GameDataController&) = delete;
  GameDataController& operator=(const GameDataController&) = delete;

  // The live record, read and changed directly by the game; call Save() after a change.
  platform::ObscuredBool isGameStartedFirstTime{false};
  platform::ObscuredInt levelsNumber{0};
  CoinBalance coins;
  platform::ObscuredInt currentLevel{0};
  platform::ObscuredFloat playerIncurrentLevelScore{0.0f};
  std::vector<platform::ObscuredFloat> levelScore;
  std::vector<platform::ObscuredBool> levelLock;
  platform::ObscuredInt allowedVideoRewardNum{0};
  platform::ObscuredInt findedNormalWordsNum{0};
  platform::ObscuredInt findedExtraWordsNum{0};
  platform::ObscuredInt curExtraWordProgress{0};
  platform::ObscuredInt lastLevelCompletedNumber{0};
  platform::ObscuredLong lastClaimDailyRewardServerTime{0};
  platform::ObscuredBool hasLevelUpReward{false};
  platform::ObscuredString curAppVersion;

  // The record last loaded or built.
  GameData data;

  std::string networkStatusUrl_;
  // Handed from the daily-mission scene to the quiz; not saved.
  std::int32_t lastUserExamNumber = 0;
  std::string examUrl;

  // Copies the live fields into data and stages the save file and its backup
  // for the current frame's commit.
  void Save();
  // Reads the save file into data (staged saves are committed first); returns
  // false, leaving data as it was, when the file cannot be read.
  bool Load();
  // Makes every staged save durable now.
  void Flush();
  // Takes the record a profile import just wrote to the save file and the
  // settings as the live record (the backup when the file is unreadable).
  void ReloadAfterImport();
  // After every stored value was erased: the record of a new player, saved.
  void StartOver();
  // Returns the sum of the first levelsNumber level scores.
  float UserTotalScore() const;
  // Returns one plus the index of the last unlocked level; 1 when all are locked.
  std::int32_t LastLevel() const;
  // Gives the player a full rewarded-video allowance again.
  void ResetAllowedVideoRewardNum();
  // Grows the level arrays when the game has more levels than the record; run
  // when the controller is created (and safe to run again).
  void CheckLevelsNumberChange();

  Source loadedFrom() const { return source_; }
  std::filesystem::path saveFilePath() const { return options_.data_dir / kSaveFileName; }
  const Options& options() const { return options_; }

  // CommitWriter: the save file follows the settings it agrees with.
  bool hasPendingWrite() const override { return pending_image_.has_value(); }
  bool writeAfterCommit() override;
  void settingsClosing(const platform::Settings* settings) override;

 private:
  void InitializeGameVariables();
  void ApplyFirstRun();
  void RestoreFromBackup();
  void CopyFromData(const char* origin);
  GameData LiveToData() const;
  void NormaliseArrays(const char* origin);
  void WriteBackup();
  void FlushNow();
  void KeepUnreadableCopy(const std::string& bytes) const;
  void MoveUnreadableAside() const;
  void RebuildSettingsFromRecord();
  void RaiseUnlockedLevel();
  // Follows the process-wide stores, so a save always lands with the stores in use.
  void AttachToSettings();

  Options options_;
  Source source_ = Source::FirstRun;
  std::uint64_t sequence_ = 0;
  std::optional<std::string> pending_image_;
  bool write_failed_ = false;
  platform::Settings* attached_ = nullptr;
  bool lost_settings_ = false;
  bool stale_settings_ = false;
};

}  // namespace quillo
