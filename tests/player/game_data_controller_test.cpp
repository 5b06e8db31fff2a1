#include "player/game_data_controller.hpp"

#include <cctype>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/atomic_file.hpp"
#include "player/currency_controller.hpp"
#include "player/currency_handler.hpp"
#include "player/game_backup_data_controller.hpp"
#include "player/prefs.hpp"
#include "player/profile_transfer.hpp"
#include "player_fixture.hpp"
#include "support/log_capture.hpp"

namespace {

using quillo::CurrencyHandler;
using quillo::GameBackUpDataController;
using quillo::GameData;
using quillo::GameDataController;
using quillo::SaveFileFormat;
using Source = quillo::GameDataController::Source;

// Adds one known played state to the shared fixture. Later tests rely on its exact numbers: 345
// coins, a total score of 52 and level 3 as the last open one.
class GameDataControllerTest : public playertest::PlayerFixture {
 protected:
  // Changes every field of the record away from its first-run value and saves.
  void playABit() {
    GameDataController& g = *game;
    // The first run gives 300 coins, so this makes 345. The grant goes through the controller
    // instead of a plain assignment, and tests expect CurrencyHandler::Alert() to return true for
    // that total after a restart.
    quillo::CurrencyController::GrantCoins(45);
    g.currentLevel = 3;
    g.playerIncurrentLevelScore = 12.5f;
    g.levelScore[0] = 30.0f;
    g.levelScore[1] = 22.0f;
    // Lock indexes start at 0 and index 0 is open from the first run. Opening 1 and 2 therefore
    // makes level 3 the last open level.
    g.levelLock[1] = false;
    g.levelLock[2] = false;
    g.allowedVideoRewardNum = 1;
    g.findedNormalWordsNum = 9;
    g.findedExtraWordsNum = 2;
    g.curExtraWordProgress = 2;
    g.lastLevelCompletedNumber = 2;
    g.lastClaimDailyRewardServerTime = 13400000000LL;
    g.hasLevelUpReward = true;
    g.curAppVersion = "1.2.4";
    // Save() only stages the record. Without the endFrame() after it, a test that reads the save
    // file straight away would still find the previous save.
    g.Save();
    endFrame();
  }
  GameData played() const {
    GameData d = game->data;
    return d;
  }
  // Something outside the record that must survive every fallback.
  void writeOtherSettings() {
    quillo::Prefs::setUnlockedLevel(2);
    CurrencyHandler::SetUserLeagueScore(77);
    endFrame();
  }
  // Reads the unlocked level from the scrambled store itself, not through Prefs, so the check is
  // on the stored value.
  void expectOtherSettingsKept() {
    EXPECT_EQ(dir.settings().scrambled().getInt("unlocked_level"), 2);
    EXPECT_EQ(CurrencyHandler::GetUserLeagueScore(), 77);
  }
  // Assertions in a void helper leave just the helper, so a test that calls this goes on running
  // after a failed size check.
  void expectFirstRunValues() {
    EXPECT_FALSE(game->isGameStartedFirstTime);
    EXPECT_EQ(game->coins, 300);
    EXPECT_EQ(game->currentLevel, 1);
    EXPECT_EQ(game->playerIncurrentLevelScore, 0.0f);
    EXPECT_EQ(game->levelsNumber, 420);
    // The loop below indexes up to 419, so a wrong size has to end the helper here instead of
    // reading past the arrays.
    ASSERT_EQ(game->levelScore.size(), 420u);
    ASSERT_EQ(game->levelLock.size(), 420u);
    EXPECT_FALSE(game->levelLock[0]);
    // Starts at 1 because index 0 is the one level open on a first run.
    for (std::size_t i = 1; i < 420; ++i) {
      ASSERT_TRUE(game->levelLock[i]) << i;
      ASSERT_EQ(game->levelScore[i], 0.0f) << i;
    }
    EXPECT_EQ(game->allowedVideoRewardNum, 3);
    EXPECT_EQ(game->findedNormalWordsNum, 0);
    EXPECT_EQ(game->lastLevelCompletedNumber, 0);
    EXPECT_EQ(game->lastClaimDailyRewardServerTime, 0);
    EXPECT_FALSE(game->hasLevelUpReward);
    EXPECT_EQ(game->curAppVersion.get(), "1.2.3");
  }
};

// The fixture has already started a game on a fresh profile, so the test just inspects what that
// start left behind.
TEST_F(GameDataControllerTest, FirstRunSetsDefaultsEconomyKeysAndWritesTheFile) {
  EXPECT_EQ(game->loadedFrom(), Source::FirstRun);
  expectFirstRunValues();
  EXPECT_EQ(GameDataController::instance, game);
  // These are read back from the obscured store by their raw keys, so renaming a key fails here
  // even if its getter and setter still agree.
  const std::pair<const char*, int> economy[] = {{"CurrencyHandler", 300},
                                                 {"FirstLevelStepScore", 400},
                                                 {"FirstLevelStepPrize", 100},
                                                 {"LevelPrizeMount", 7},
                                                 {"HintCoin", 50},
                                                 {"ExtraWordTarget", 5},
                                                 {"ExtraWordsStackPrize", 15},
                                                 {"VideoPrizeMount", 30},
                                                 {"UpdatePrizeMount", 130},
                                                 {"DailyTimeInSeconds", 86400},
                                                 {"AllowedVideoRewardNum", 3}};
  for (const auto& [key, value] : economy) {
    EXPECT_EQ(dir.settings().obscured().getInt(key), value) << key;
  }
  // The test has ended no frame of its own: the start alone must leave both a save file and a
  // flagged backup.
  EXPECT_TRUE(std::filesystem::exists(saveFile()));
  EXPECT_TRUE(GameBackUpDataController::GetIsGameHaveBackUpData());
  EXPECT_EQ(game->UserTotalScore(), 0.0f);
  EXPECT_EQ(game->LastLevel(), 1);
}

TEST_F(GameDataControllerTest, ARestartLoadsWhatWasSaved) {
  playABit();
  // A copy is taken because restart() replaces the controller that game points to.
  const GameData saved = game->data;
  restart();
  EXPECT_EQ(game->loadedFrom(), Source::SaveFile);
  EXPECT_EQ(game->data, saved);
  EXPECT_EQ(game->coins, 345);
  EXPECT_EQ(game->levelScore[1], 22.0f);
  EXPECT_EQ(game->curAppVersion.get(), "1.2.4");
  // The total is the sum of the level scores, 30 + 22; the 12.5 of the level in progress is not
  // counted.
  EXPECT_EQ(game->UserTotalScore(), 52.0f);
  EXPECT_EQ(game->LastLevel(), 3);
  EXPECT_TRUE(CurrencyHandler::Alert());
}

// The cloud save's restore: an exported profile imported into the running
// game becomes the live record, and a save staged before it never lands over it.
TEST_F(GameDataControllerTest, AnImportIntoTheRunningGameBecomesTheLiveRecord) {
  playABit();
  const GameData exported = game->data;
  const std::string text = quillo::profileDocument(dir.path()).dump();
  // Changes made after the export, 100 coins and an opened level 6, must both be gone once the
  // import is live.
  quillo::CurrencyController::GrantCoins(100);
  game->levelLock[5] = false;
  game->Save();  // staged, not yet committed
  std::string why;
  const auto plan = quillo::checkProfileImport(text, why);
  ASSERT_TRUE(plan) << why;
  // Writes the staged save out before the import replaces the profile. Left pending, it could be
  // committed later on top of the imported record.
  game->Flush();
  // A false result means the import reported no error.
  ASSERT_FALSE(quillo::applyProfileImport(*plan, dir.path()));
  // The running controller still holds the old record in memory. Without the reload, its next save
  // would write that record over the import.
  game->ReloadAfterImport();
  EXPECT_EQ(game->coins, 345);
  EXPECT_FALSE(game->levelLock[2].get());
  EXPECT_TRUE(game->levelLock[5].get());
  // Ends a frame, saves and ends another, which gives a leftover staged save the chance to land.
  // The restart then shows that the imported record is still the one on disk.
  endFrame();
  game->Save();
  endFrame();
  restart();
  EXPECT_EQ(game->loadedFrom(), Source::SaveFile);
  EXPECT_EQ(game->data, exported);
  EXPECT_EQ(game->coins, 345);
  EXPECT_TRUE(CurrencyHandler::Alert()) << "the coin record came with the profile";
}

TEST_F(GameDataControllerTest, SavesOfAFrameReachTheDiskAtItsEnd) {
  game->findedNormalWordsNum = 5;
  game->Save();
  EXPECT_TRUE(dir.settings().hasPending());
  // A second save in the same frame replaces the first, so the file must hold 6 and not 5.
  game->findedNormalWordsNum = 6;
  game->Save();
  endFrame();
  EXPECT_FALSE(dir.settings().hasPending());
  auto decoded = SaveFileFormat::Decode(*platform::AtomicFile::read(saveFile()));
  ASSERT_TRUE(std::holds_alternative<SaveFileFormat::Decoded>(decoded));
  EXPECT_EQ(std::get<SaveFileFormat::Decoded>(decoded).data.findedNormalWordsNum, 6);
  // One save gives the file and the backup the same number, so neither copy counts as older than
  // the other.
  EXPECT_EQ(std::get<SaveFileFormat::Decoded>(decoded).sequence,
            GameBackUpDataController::GetSaveSequence());
}

TEST_F(GameDataControllerTest, DeletedSaveFileIsRestoredFromTheBackup) {
  playABit();
  const GameData saved = game->data;
  stop();
  std::filesystem::remove(saveFile());
  dir.reopen();
  // The capture has to exist before start(), because the lines it looks for are logged while the
  // record loads.
  testsupport::LogCapture log;
  start();
  EXPECT_EQ(game->loadedFrom(), Source::Backup);
  EXPECT_FALSE(game->isGameStartedFirstTime);
  EXPECT_EQ(game->data, saved);
  EXPECT_TRUE(std::filesystem::exists(saveFile())) << "a new save file is written at once";
  EXPECT_TRUE(log.contains("restoring the player record from its backup"));
  EXPECT_TRUE(CurrencyHandler::Alert());
}

TEST_F(GameDataControllerTest, UnreadableSaveFilesFallBackToTheBackupWithNothingElseLost) {
  playABit();
  writeOtherSettings();
  const GameData saved = game->data;
  const std::string good = *platform::AtomicFile::read(saveFile());
  // Unpacks a valid file so that the version can be changed while the record inside stays intact.
  nlohmann::ordered_json envelope = nlohmann::ordered_json::from_cbor(good);
  envelope["version"] = 9;
  const auto newer = nlohmann::ordered_json::to_cbor(envelope);
  struct Case {
    const char* what;
    std::string bytes;
    const char* log;
  };
  // The cases stop the reader at different points: bytes that are no save, a record cut to a
  // third, a file with nothing in it, and a sound record in a format the reader does not know.
  const Case cases[] = {
      {"corrupt", std::string(good.size(), '\x5A'), "cannot read the save file"},
      {"truncated", good.substr(0, good.size() / 3), "not a readable binary record"},
      {"zero length", "", "the file is empty"},
      {"wrong version", std::string(newer.begin(), newer.end()), "format version 9"},
  };
  // Each round runs on the profile the round before restored. Loading from the backup changes no
  // field, so the same saved copy serves as the expected record throughout.
  for (const auto& c : cases) {
    stop();
    ASSERT_FALSE(platform::AtomicFile::write(saveFile(), c.bytes));
    dir.reopen();
    testsupport::LogCapture log;
    start();
    EXPECT_EQ(game->loadedFrom(), Source::Backup) << c.what;
    EXPECT_EQ(game->data, saved) << c.what;
    EXPECT_TRUE(log.contains(c.log)) << c.what;
    expectOtherSettingsKept();
    // An empty file has no content worth keeping, so the copy is checked just for the other cases.
    // They share one name, which means a later unreadable file replaces an earlier one.
    if (!c.bytes.empty()) {
      EXPECT_EQ(platform::AtomicFile::read(saveFile().string() + ".unreadable"), c.bytes)
          << c.what << ": the unreadable file is kept aside";
    }
  }
}

TEST_F(GameDataControllerTest, UnreadableSaveFileWithoutBackupStartsOver) {
  playABit();
  stop();
  // A profile whose settings were lost: no backup flag.
  dir.settings().obscured().deleteAll();
  // The backup's level arrays live in the plain store, so clearing the obscured store alone would
  // leave part of the backup behind.
  dir.settings().plain().deleteAll();
  // With the backup gone and the file unreadable, no source is left and first-run values are the
  // last resort.
  ASSERT_FALSE(platform::AtomicFile::write(saveFile(), "garbage"));
  dir.reopen();
  testsupport::LogCapture log;
  start();
  EXPECT_EQ(game->loadedFrom(), Source::FirstRun);
  expectFirstRunValues();
  EXPECT_TRUE(log.contains("starting with first-run values"));
}

TEST_F(GameDataControllerTest, LostSettingsKeepTheSavedGame) {
  playABit();
  const GameData saved = game->data;
  stop();
  platform::Settings::uninstall();
  for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm", "settings.key"}) {
    std::filesystem::remove(dir.path() / name);
  }
  dir.reopen();
  testsupport::LogCapture log;
  start();
  EXPECT_EQ(game->loadedFrom(), Source::SaveFile);
  EXPECT_EQ(game->data, saved);
  EXPECT_TRUE(log.contains("the settings hold no backup of the save file"));
  EXPECT_TRUE(CurrencyHandler::Alert());
  EXPECT_EQ(game->coins, 345);
  EXPECT_EQ(CurrencyHandler::GetHintCoin(), 50);
  EXPECT_TRUE(GameBackUpDataController::GetIsGameHaveBackUpData());
  EXPECT_EQ(GameBackUpDataController::Read().coins, 345);
}

TEST_F(GameDataControllerTest, SaveFileOlderThanItsBackupGivesWayToTheBackup) {
  playABit();
  // Keeps the bytes of the earlier save, to be put back after a later save has moved the backup
  // ahead.
  const std::string older = *platform::AtomicFile::read(saveFile());
  game->findedExtraWordsNum = 50;
  game->Save();
  endFrame();
  const GameData newer = game->data;
  stop();
  // As after a crash between the settings commit and the file's rename.
  ASSERT_FALSE(platform::AtomicFile::write(saveFile(), older));
  dir.reopen();
  testsupport::LogCapture log;
  start();
  EXPECT_EQ(game->loadedFrom(), Source::Backup);
  // The newer record has 50 extra words where the older file has 2, so equality shows which copy
  // won.
  EXPECT_EQ(game->data, newer);
  EXPECT_TRUE(log.contains("is older than its backup"));
}

TEST_F(GameDataControllerTest, ShortBackupArraysAreFilledInNotLeftShort) {
  playABit();
  stop();
  std::filesystem::remove(saveFile());
  dir.settings().plain().setString("levelLock_DataBackUp", "damaged");
  dir.reopen();
  start();
  ASSERT_EQ(game->levelLock.size(), 420u);
  ASSERT_EQ(game->levelScore.size(), 420u);
  // lastLevelCompletedNumber 2: levels 1-3 were reached, the rest stay locked.
  EXPECT_FALSE(game->levelLock[0]);
  EXPECT_FALSE(game->levelLock[2]);
  EXPECT_TRUE(game->levelLock[3]);
  EXPECT_EQ(game->levelScore[1], 22.0f);
}

TEST_F(GameDataControllerTest, LevelArraysGrowButNeverShrink) {
  // Cuts the live record down to 10 levels, as if it came from a game with fewer of them.
  game->levelsNumber = 10;
  game->levelScore.resize(10);
  game->levelLock.resize(10);
  game->levelScore[9] = 5.0f;
  game->levelLock[9] = false;
  game->CheckLevelsNumberChange();
  EXPECT_EQ(game->levelsNumber, 420);
  ASSERT_EQ(game->levelScore.size(), 420u);
  EXPECT_EQ(game->levelScore[9], 5.0f);
  EXPECT_FALSE(game->levelLock[9]);
  // Index 10 is the first added entry. New levels start locked with a score of 0, while index 9
  // keeps its own values.
  EXPECT_TRUE(game->levelLock[10]);
  EXPECT_EQ(game->levelScore[10], 0.0f);
  // A count above the game's 420 is left as it is, and the arrays are not stretched to match it.
  game->levelsNumber = 500;
  game->CheckLevelsNumberChange();
  EXPECT_EQ(game->levelsNumber, 500);
  EXPECT_EQ(game->levelScore.size(), 420u);
}

TEST_F(GameDataControllerTest, ARecordWithFewerLevelsGrowsAtStart) {
  game->levelsNumber = 10;
  game->levelScore.resize(10);
  game->levelLock.resize(10);
  game->levelScore[4] = 8.0f;
  // No frame ends here, so the restart itself has to bring the staged save to disk; the score of 8
  // read back below shows that it did.
  game->Save();
  restart();
  EXPECT_EQ(game->levelsNumber, 420);
  ASSERT_EQ(game->levelLock.size(), 420u);
  EXPECT_EQ(game->levelScore[4], 8.0f);
  EXPECT_TRUE(game->levelLock[10]);
  restart();
  EXPECT_EQ(game->data.levelsNumber, 420) << "the grown record was saved";
}

TEST_F(GameDataControllerTest, LastLevelIsDecidedByTheHighestUnlockedIndex) {
  for (std::size_t i = 0; i < 10; ++i) {
    game->levelLock[i] = false;
  }
  EXPECT_EQ(game->LastLevel(), 10);
  // Locking index 5 leaves a gap below the highest open level. The gap is ignored: with index 20
  // open the answer is 20 + 1 = 21.
  game->levelLock[5] = true;
  game->levelLock[20] = false;
  EXPECT_EQ(game->LastLevel(), 21);
  for (auto& lock : game->levelLock) {
    lock = true;
  }
  // With no level open, the answer falls back to level 1 instead of 0.
  EXPECT_EQ(game->LastLevel(), 1);
}

TEST_F(GameDataControllerTest, VideoAllowanceResetIsStoredAndSaved) {
  game->allowedVideoRewardNum = 0;
  // The allowance is held twice, in the record and in the settings. Both are set to 0 so that the
  // reset must restore both.
  CurrencyHandler::SetAllowedVideoRewardNum(0);
  game->Save();
  // No Save() follows, so the reset has to save by itself for the value to outlive the restart.
  game->ResetAllowedVideoRewardNum();
  restart();
  EXPECT_EQ(game->allowedVideoRewardNum, 3);
  EXPECT_EQ(CurrencyHandler::GetAllowedVideoRewardNum(), 3);
}

TEST_F(GameDataControllerTest, SavesFollowTheStoresInUse) {
  game->findedNormalWordsNum = 6;
  game->Save();
  // The stores are closed and opened again under a living owner.
  dir.reopen();
  game->findedNormalWordsNum = 7;
  game->Save();
  endFrame();
  EXPECT_EQ(GameBackUpDataController::Read().findedNormalWordsNum, 7);
  restart();
  EXPECT_EQ(game->loadedFrom(), Source::SaveFile);
  EXPECT_EQ(game->findedNormalWordsNum, 7);
}

TEST_F(GameDataControllerTest, TheSaveFileWaitsWhileTheSettingsCannotBeWritten) {
  game->findedNormalWordsNum = 1;
  game->Save();
  endFrame();
  const std::string before = *platform::AtomicFile::read(saveFile());
  // Another program holds the database's write lock.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / platform::Settings::kDatabaseFile).c_str(), &other),
            SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so the commit
  // below is sure to meet it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  game->findedNormalWordsNum = 2;
  game->Save();
  testsupport::LogCapture log;
  EXPECT_FALSE(dir.settings().commitPending());
  EXPECT_TRUE(log.contains("cannot write the settings; keeping the changes for the next try"));
  // The settings are committed before the file is written. If that commit fails, the file must
  // stay unchanged too.
  EXPECT_EQ(*platform::AtomicFile::read(saveFile()), before) << "no file ahead of its backup";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // The changes were kept after the failed try, so a second call writes both without another
  // Save().
  EXPECT_TRUE(dir.settings().commitPending());
  EXPECT_NE(*platform::AtomicFile::read(saveFile()), before);
  restart();
  EXPECT_EQ(game->loadedFrom(), Source::SaveFile);
  EXPECT_EQ(game->findedNormalWordsNum, 2);
}

TEST_F(GameDataControllerTest, ASecondOwnerDoesNotReplaceTheFirst) {
  testsupport::LogCapture log;
  // Building a second controller must leave the instance pointer on the first one and log a line
  // about it.
  GameDataController second(options());
  EXPECT_EQ(GameDataController::instance, game);
  EXPECT_TRUE(log.contains("the first one stays in charge"));
}

}  // namespace

namespace damaged_settings {

// Ways the settings store can be lost or damaged while the save file survives.
struct Damage {
  const char* name;
  // A plain function pointer is enough, as the lambdas in the table capture nothing.
  void (*apply)(const std::filesystem::path& dir);
};

// The file must already exist: resize_file throws for a missing one, which fails the test.
void emptyFile(const std::filesystem::path& file) {
  std::filesystem::resize_file(file, 0);
}

// GoogleTest finds this printer through the namespace of its argument, so it has to stay beside
// Damage. It makes failures show the name instead of raw bytes.
inline void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

// The entries run while the store is closed, and they leave the save file alone.
const Damage kDamages[] = {
    {"all settings files deleted",
     [](const std::filesystem::path& d) {
       for (const char* name :
            {"settings.db", "settings.db-wal", "settings.db-shm", "settings.key"}) {
         std::filesystem::remove(d / name);
       }
     }},
    {"settings.db-wal emptied",
     [](const std::filesystem::path& d) { emptyFile(d / "settings.db-wal"); }},
    {"settings.db emptied",
     [](const std::filesystem::path& d) {
       // The log and its index go as well, so SQLite has no recent commits left to read back into
       // the emptied database.
       emptyFile(d / "settings.db");
       std::filesystem::remove(d / "settings.db-wal");
       std::filesystem::remove(d / "settings.db-shm");
     }},
    {"settings.key damaged",
     [](const std::filesystem::path& d) {
       // An ASSERT macro returns without a value, which is allowed here because the lambda returns
       // void.
       ASSERT_FALSE(platform::AtomicFile::write(d / "settings.key", "not a key\n"));
     }},
    {"settings.key deleted",
     [](const std::filesystem::path& d) { std::filesystem::remove(d / "settings.key"); }},
};

}  // namespace damaged_settings

// Takes its helpers from the fixture above and its damage from the parameter, so one test body
// covers the whole table.
class LostSettingsTest : public GameDataControllerTest,
                         public ::testing::WithParamInterface<damaged_settings::Damage> {};

TEST_P(LostSettingsTest, AreRebuiltFromTheSaveFile) {
  playABit();
  // The save file has no field for this setting. It has to be worked out again from the record,
  // where index 2 is the highest open lock.
  quillo::Prefs::setUnlockedLevel(2);
  endFrame();
  const GameData saved = game->data;
  stop();
  platform::Settings::uninstall();
  GetParam().apply(dir.path());
  dir.reopen();
  testsupport::LogCapture log;
  start();
  EXPECT_EQ(game->data, saved);
  // The map opens levels up to this setting: level 3 must stay open.
  EXPECT_EQ(quillo::Prefs::unlockedLevel(), 2);
  EXPECT_EQ(dir.settings().scrambled().getInt("unlocked_level"), 2);
  // The played value of 1 must return, not the first-run allowance of 3.
  EXPECT_EQ(CurrencyHandler::GetAllowedVideoRewardNum(), 1);
  EXPECT_TRUE(CurrencyHandler::Alert());
  EXPECT_EQ(game->coins, 345);
  EXPECT_TRUE(log.contains("rebuilt"));
  // And it holds after a further restart.
  restart();
  EXPECT_EQ(quillo::Prefs::unlockedLevel(), 2);
  EXPECT_EQ(game->coins, 345);
}

INSTANTIATE_TEST_SUITE_P(Damages, LostSettingsTest, ::testing::ValuesIn(damaged_settings::kDamages),
                         [](const auto& param_info) {
                           std::string name = param_info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) {
                               c = '_';
                             }
                           }
                           return name;
                         });

TEST_F(GameDataControllerTest, StaleSettingsBackupDoesNotClearTheCoins) {
  playABit();
  stop();
  platform::Settings::uninstall();
  // Settings as they were a few saves ago, with a newer save file.
  const std::filesystem::path old = dir.path() / "old";
  std::filesystem::create_directory(old);
  // The -shm file is not copied: it is an index over the log, and SQLite builds it again when it
  // is absent.
  for (const char* name : {"settings.db", "settings.db-wal", "settings.key"}) {
    std::filesystem::copy_file(dir.path() / name, old / name);
  }
  dir.reopen();
  start();
  // From here the save file runs ahead of the copied settings, with 345 + 100 = 445 coins and
  // level 4 open.
  quillo::CurrencyController::GrantCoins(100);
  game->levelLock[3] = false;
  game->Save();
  endFrame();
  stop();
  platform::Settings::uninstall();
  // This index belongs to the newer database and would not match the older log about to be copied
  // in.
  std::filesystem::remove(dir.path() / "settings.db-shm");
  for (const char* name : {"settings.db", "settings.db-wal", "settings.key"}) {
    std::filesystem::copy_file(old / name, dir.path() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  dir.reopen();
  testsupport::LogCapture log;
  start();
  EXPECT_EQ(game->loadedFrom(), Source::SaveFile);
  EXPECT_TRUE(log.contains("is older than the save file"));
  EXPECT_EQ(game->coins, 445);
  EXPECT_TRUE(CurrencyHandler::Alert());
  // The coins are checked again after Alert(), since that call must not clear them when the
  // restored settings hold an older amount.
  EXPECT_EQ(game->coins, 445);
  // The old settings said 2. The value now follows the record, whose highest open index is 3.
  EXPECT_EQ(quillo::Prefs::unlockedLevel(), 3);
}

TEST_F(GameDataControllerTest, ADirectoryInPlaceOfTheSaveFileFallsBackToTheBackup) {
  playABit();
  const GameData saved = game->data;
  stop();
  std::filesystem::remove(saveFile());
  // A directory exists at the path but cannot be read as a file, which is a different failure from
  // a missing file.
  std::filesystem::create_directory(saveFile());
  dir.reopen();
  testsupport::LogCapture log;
  start();
  EXPECT_EQ(game->loadedFrom(), Source::Backup);
  EXPECT_EQ(game->data, saved);
  EXPECT_TRUE(log.contains("cannot be read"));
  // The directory was moved aside, so saving works again.
  EXPECT_TRUE(std::filesystem::is_regular_file(saveFile()));
  // A second start shows that the file written in the directory's place is a complete save.
  restart();
  EXPECT_EQ(game->loadedFrom(), Source::SaveFile);
  EXPECT_EQ(game->coins, 345);
}
