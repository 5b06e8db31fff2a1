/*
 * Tests the settings kept in one SQLite file with three stores: plain, obscured, and scrambled,
 * which keeps its entries in the plain table. Changes stay in memory until commitPending() writes
 * them in one transaction, so the tests commit, reopen or crash to see what reached the disk.
 * Others damage the files from outside, through RawDb or AtomicFile, and check what survives and
 * what is logged. TempDataDir installs settings for its folder, and a test that opens the same
 * folder itself uninstalls those first.
 */
#include "platform/settings.hpp"

#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "platform/atomic_file.hpp"
#include "support/log_capture.hpp"
#include "support/temp_data_dir.hpp"

namespace {

using platform::Settings;
using platform::SettingValue;

// Opens the database file a second time, as another program would.
class RawDb {
 public:
  // Being a connection of its own, it sees what the settings have committed and not what they
  // still hold in memory.
  explicit RawDb(const std::filesystem::path& dir) {
    sqlite3_open((dir / Settings::kDatabaseFile).c_str(), &db_);
  }
  ~RawDb() { sqlite3_close(db_); }
  int count(const char* table) {
    sqlite3_stmt* stmt = nullptr;
    // SQL cannot bind a table name as a parameter, so it is joined into the text.
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    sqlite3_step(stmt);
    const int n = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    return n;
  }
  std::vector<std::string> column(const char* sql) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // Takes the bytes with their length, so zero bytes inside a value are kept. They are copied
      // at once, because the next step makes the pointer invalid.
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
      out.emplace_back(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return out;
  }
  void exec(const std::string& sql) { sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

 private:
  sqlite3* db_ = nullptr;
};

struct ValueCase {
  const char* what;
  SettingValue value;
};

// Values that are easily lost on the way: the largest int, a number beyond 32 bits, 0.1, which has
// no exact binary form and must come back unchanged, and a text with a zero byte. False and the
// empty text must come back as present, not as absent keys.
const ValueCase kObscuredCases[] = {
    {"int", std::int32_t{-123456}},
    {"int max", std::int32_t{2147483647}},
    {"long", std::int64_t{13300000000LL}},
    {"float", 1.5f},
    {"double", 0.1},
    {"bool true", true},
    {"bool false", false},
    {"text", std::string("سلام دنیا")},
    {"empty text", std::string()},
    {"text with nul", std::string("a\0b", 3)},
};

TEST(SettingsStores, ObscuredRoundTripsEveryTypeAcrossRestart) {
  testsupport::TempDataDir dir;
  for (const auto& c : kObscuredCases) {
    dir.settings().obscured().put(std::string("k_") + c.what, c.value);
  }
  // There is no commit before this: unlike crashAndReopen(), reopen() lets pending changes reach
  // the disk.
  dir.reopen();
  for (const auto& c : kObscuredCases) {
    auto got = dir.settings().obscured().get(std::string("k_") + c.what);
    ASSERT_TRUE(got.has_value()) << c.what;
    EXPECT_EQ(*got, c.value) << c.what;
  }
}

TEST(SettingsStores, PlainAndWrapperRoundTripAcrossRestart) {
  testsupport::TempDataDir dir;
  auto& plain = dir.settings().plain();
  auto& wrapper = dir.settings().scrambled();
  plain.setInt("i", -7);
  plain.setFloat("f", 2.25f);
  plain.setString("s", "متن");
  wrapper.setInt("unlocked_level", 41);
  wrapper.setFloat("wf", -0.5f);
  wrapper.setString("ws", "ab|c");
  dir.reopen();
  EXPECT_EQ(dir.settings().plain().getInt("i"), -7);
  EXPECT_EQ(dir.settings().plain().getFloat("f"), 2.25f);
  EXPECT_EQ(dir.settings().plain().getString("s"), "متن");
  EXPECT_EQ(dir.settings().scrambled().getInt("unlocked_level"), 41);
  EXPECT_EQ(dir.settings().scrambled().getFloat("wf"), -0.5f);
  EXPECT_EQ(dir.settings().scrambled().getString("ws"), "ab|c");
}

TEST(SettingsStores, AbsentAndMistypedKeysReadTheirDefaults) {
  testsupport::TempDataDir dir;
  auto& s = dir.settings();
  EXPECT_EQ(s.plain().getInt("none"), 0);
  EXPECT_EQ(s.plain().getString("none"), "");
  EXPECT_EQ(s.obscured().getLong("none"), 0);
  EXPECT_FALSE(s.obscured().getBool("none"));
  EXPECT_EQ(s.scrambled().getInt("none"), 0);
  // The text looks like a number but is not converted: getInt() finds another type and gives its
  // default, as it does for an absent key. The last check shows that a default passed by the
  // caller is used in the same way.
  s.plain().setString("text", "12");
  s.obscured().setFloat("float", 3.0f);
  EXPECT_EQ(s.plain().getInt("text"), 0);
  EXPECT_EQ(s.obscured().getInt("float"), 0);
  EXPECT_EQ(s.obscured().getInt("float", 9), 9);
}

TEST(SettingsStores, WritesWaitForTheCommitAndGoInOneTransaction) {
  testsupport::TempDataDir dir;
  auto& s = dir.settings();
  // Writes out whatever the setup may have left pending, so that the flag starts from false.
  s.commitPending();
  EXPECT_FALSE(s.hasPending());
  s.plain().setInt("a", 1);
  s.obscured().setInt("b", 2);
  s.scrambled().setInt("c", 3);
  EXPECT_TRUE(s.hasPending());
  RawDb raw(dir.path());
  // Zero rows through the second connection show that the changes are still held in memory.
  EXPECT_EQ(raw.count("plain"), 0);
  EXPECT_EQ(raw.count("obscured"), 0);
  ASSERT_TRUE(s.commitPending());
  EXPECT_FALSE(s.hasPending());
  // Two rows, since the scrambled store puts its "c" in the plain table next to "a".
  EXPECT_EQ(raw.count("plain"), 2);
  EXPECT_EQ(raw.count("obscured"), 1);
  // Writing the same value again changes nothing, so the next frame's commit is free.
  s.plain().setInt("a", 1);
  s.obscured().setInt("b", 2);
  EXPECT_FALSE(s.hasPending());
}

TEST(SettingsStores, UncommittedChangesAreLostOnACrashButCommittedOnesStay) {
  testsupport::TempDataDir dir;
  dir.settings().obscured().setInt("kept", 1);
  dir.settings().commitPending();
  // Replaces the committed 1 in memory only, so after the crash the 1 is back and "lost" was never
  // stored.
  dir.settings().obscured().setInt("kept", 2);
  dir.settings().obscured().setInt("lost", 3);
  dir.crashAndReopen();
  EXPECT_EQ(dir.settings().obscured().getInt("kept"), 1);
  EXPECT_FALSE(dir.settings().obscured().has("lost"));
}

TEST(SettingsStores, RemoveAndDeleteAllReachTheDisk) {
  testsupport::TempDataDir dir;
  auto& s = dir.settings();
  s.plain().setInt("a", 1);
  s.plain().setInt("b", 2);
  s.obscured().setInt("c", 3);
  s.obscured().setInt("d", 4);
  s.commitPending();
  s.plain().remove("a");
  s.obscured().deleteAll();
  // Set after deleteAll() and before the commit, so the commit has to delete first and write
  // second, or this value would go with the old ones.
  s.obscured().setInt("e", 5);
  dir.reopen();
  EXPECT_FALSE(dir.settings().plain().has("a"));
  EXPECT_EQ(dir.settings().plain().getInt("b"), 2);
  EXPECT_FALSE(dir.settings().obscured().has("c"));
  EXPECT_FALSE(dir.settings().obscured().has("d"));
  EXPECT_EQ(dir.settings().obscured().getInt("e"), 5);
}

TEST(SettingsStores, EditedObscuredValueIsLoggedAndReadsAbsent) {
  testsupport::TempDataDir dir;
  dir.settings().obscured().setInt("CurrencyHandler", 300);
  dir.settings().obscured().setInt("HintCoin", 50);
  dir.settings().obscured().setInt("other", 7);
  // The rows must be in the file before the second connection can alter them.
  dir.settings().commitPending();
  {
    RawDb raw(dir.path());
    // Lengthen one stored value, and move another key's row under a new name.
    raw.exec(
        "UPDATE obscured SET value = CAST(value AS BLOB) || x'00' WHERE key = 'CurrencyHandler'");
    // The bytes of this row stay as they were and just its name changes, so its failure shows that
    // the check covers the key as well as the value.
    raw.exec("UPDATE obscured SET key = 'ExtraWordTarget' WHERE key = 'HintCoin'");
  }
  testsupport::LogCapture log;
  // The open settings hold their values in memory, so the edits are met when the folder is loaded
  // again. The log is captured before that, to catch what loading reports.
  dir.reopen();
  EXPECT_FALSE(dir.settings().obscured().has("CurrencyHandler"));
  EXPECT_EQ(dir.settings().obscured().getInt("CurrencyHandler"), 0);
  EXPECT_FALSE(dir.settings().obscured().has("ExtraWordTarget"));
  // A failed check costs the one row and not the whole store.
  EXPECT_EQ(dir.settings().obscured().getInt("other"), 7);
  EXPECT_TRUE(log.contains("the obscured value of CurrencyHandler failed its integrity check"));
  EXPECT_TRUE(log.contains("the obscured value of ExtraWordTarget failed its integrity check"));
}

TEST(SettingsStores, WrapperHidesKeysAndValuesAndCatchesEdits) {
  testsupport::TempDataDir dir;
  dir.settings().scrambled().setInt("unlocked_level", 12345);
  dir.settings().commitPending();
  RawDb raw(dir.path());
  for (const std::string& key : raw.column("SELECT key FROM plain")) {
    EXPECT_EQ(key.find("unlocked"), std::string::npos) << key;
  }
  for (const std::string& value : raw.column("SELECT value FROM plain")) {
    EXPECT_EQ(value.find("12345"), std::string::npos) << value;
  }
  EXPECT_EQ(dir.settings().scrambled().getInt("unlocked_level"), 12345);
  // The same name gives the same scrambled key each time, which is how the store finds its entry
  // again and how the test reaches it through the plain store.
  const std::string stored_key = dir.settings().scrambled().scrambledKey("unlocked_level");
  std::string value = dir.settings().plain().getString(stored_key);
  // Change a character well inside the text (never the padding).
  value[1] = value[1] == 'A' ? 'B' : 'A';
  dir.settings().plain().setString(stored_key, value);
  testsupport::LogCapture log;
  // Fails without a reopen, because the scrambled store takes the text from the plain store and
  // checks it when it is read.
  EXPECT_EQ(dir.settings().scrambled().getInt("unlocked_level"), 0);
  EXPECT_TRUE(log.contains("the value of unlocked_level failed its integrity check"));
}

TEST(SettingsStores, WrapperListsItsKeysUnscrambled) {
  auto settings = Settings::openInMemory();
  settings->scrambled().setInt("b", 2);
  settings->scrambled().setString("a", "x");
  settings->plain().setInt("plain", 1);
  std::vector<std::string> keys;
  // The plain entry lies in the same table but is left out, and the names come back readable. The
  // expected order is a, b although b was set first.
  settings->scrambled().forEach(
      [&](const std::string& key, const SettingValue&) { keys.push_back(key); });
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
}

TEST(SettingsStores, IntegrityKeyIsAPrivateFileOutsideTheDatabase) {
  testsupport::TempDataDir dir;
  dir.settings().obscured().setInt("x", 1);
  dir.settings().commitPending();
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / Settings::kKeyFile).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const auto key = platform::AtomicFile::read(dir.path() / Settings::kKeyFile);
  ASSERT_TRUE(key.has_value());
  const auto db = platform::AtomicFile::read(dir.path() / Settings::kDatabaseFile);
  ASSERT_TRUE(db.has_value());
  // Looks for the first 16 bytes of the key rather than the whole, so that a partial copy in the
  // database file would be found as well.
  EXPECT_EQ(db->find(key->substr(0, 16)), std::string::npos);
}

TEST(SettingsStores, AnotherInstallsKeyCannotReadTheValues) {
  testsupport::TempDataDir dir;
  dir.settings().obscured().setInt("coins", 999);
  dir.settings().commitPending();
  platform::Settings::uninstall();
  // Opening makes a new key when the file is gone. The stored row has not changed, but it no
  // longer passes the check under the new key.
  std::filesystem::remove(dir.path() / Settings::kKeyFile);
  testsupport::LogCapture log;
  auto settings = Settings::openFolder(dir.path());
  ASSERT_TRUE(settings);
  EXPECT_FALSE(settings->obscured().has("coins"));
  EXPECT_TRUE(log.contains("failed its integrity check"));
}

// Records what the settings had committed when it was asked to write.
class RecordingWriter : public platform::CommitWriter {
 public:
  bool hasPendingWrite() const override { return pending; }
  // A failed write leaves pending set, so the next commit asks again; a successful one clears it.
  bool writeAfterCommit() override {
    ++writes;
    pending = !succeed;
    return succeed;
  }
  bool pending = false;
  bool succeed = true;
  int writes = 0;
};

TEST(SettingsStores, CommitWritersRunAfterTheSettingsAndRetryUntilTheySucceed) {
  auto settings = Settings::openInMemory();
  RecordingWriter writer;
  settings->addCommitWriter(&writer);
  settings->commitPending();
  // A writer with nothing to write is not called.
  EXPECT_EQ(writer.writes, 0);
  writer.pending = true;
  writer.succeed = false;
  settings->plain().setInt("a", 1);
  // The writer's failure becomes the result of the commit, so the caller learns that something is
  // still to be written.
  EXPECT_FALSE(settings->commitPending());
  EXPECT_EQ(writer.writes, 1);
  writer.succeed = true;
  EXPECT_TRUE(settings->commitPending());
  EXPECT_EQ(writer.writes, 2);
  EXPECT_TRUE(settings->commitPending());
  EXPECT_EQ(writer.writes, 2);
  // The settings hold a bare pointer, and the writer, declared after them, is destroyed first. It
  // has to be taken out before that.
  settings->removeCommitWriter(&writer);
}

TEST(SettingsStores, ADamagedDatabaseIsKeptAsideAndANewOneStarted) {
  testsupport::TempDataDir dir;
  platform::Settings::uninstall();
  const auto db = dir.path() / Settings::kDatabaseFile;
  // The log and shared-memory files belong to the old database; without them SQLite has just the
  // damaged file to go by.
  std::filesystem::remove(dir.path() / (std::string(Settings::kDatabaseFile) + "-wal"));
  std::filesystem::remove(dir.path() / (std::string(Settings::kDatabaseFile) + "-shm"));
  // Two pages of 'x' do not begin with the SQLite header, so the file is not a database at all and
  // nothing can be read from it.
  ASSERT_FALSE(platform::AtomicFile::write(db, std::string(8192, 'x')));
  testsupport::LogCapture log;
  auto settings = Settings::openFolder(dir.path());
  ASSERT_TRUE(settings);
  settings->plain().setInt("a", 1);
  EXPECT_TRUE(settings->commitPending());
  EXPECT_TRUE(log.contains("is damaged; it is kept as settings.db.damaged"));
  EXPECT_EQ(platform::AtomicFile::read(db.string() + ".damaged"), std::string(8192, 'x'));
}

namespace damage {

// Pads the number to three digits, so up to 999 the names have one length and sort like the
// numbers: 7 gives "k007".
std::string keyOf(int i) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "k%03d", i);
  return buf;
}

// Fills the plain table over many pages and folds the log into the database file.
void fillAndCheckpoint(const std::filesystem::path& dir, int rows) {
  {
    // Closed at the end of this block, so no other connection holds up the checkpoint below.
    auto settings = Settings::openFolder(dir);
    ASSERT_TRUE(settings);
    for (int i = 0; i < rows; ++i) {
      settings->plain().setString(keyOf(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
    settings->obscured().setInt("coins", 345);
    ASSERT_TRUE(settings->commitPending());
  }
  RawDb raw(dir);
  // Copies the log into the database file and cuts the log to nothing. Otherwise a newer copy of a
  // page in the log would hide the damage that the test does to the database file.
  raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

}  // namespace damage

TEST(SettingsStores, ADamagedPageIsFoundOnOpenAndTheReadableRowsAreKept) {
  testsupport::TempDataDir dir;
  platform::Settings::uninstall();
  damage::fillAndCheckpoint(dir.path(), 400);
  const auto db = dir.path() / Settings::kDatabaseFile;
  // The values alone take 400 * 200 = 80000 bytes, close to 20 pages of 4096 (81920), and keys and
  // headers add more. The page damaged below thus has table pages after it.
  ASSERT_GT(std::filesystem::file_size(db), 20u * 4096u);
  {
    // Garbage over one page in the middle of the plain table.
    std::string bytes = *platform::AtomicFile::read(db);
    // Bytes 32768 to 36863, which is the ninth page of the file.
    std::fill(bytes.begin() + 8 * 4096, bytes.begin() + 9 * 4096, '\x5a');
    ASSERT_FALSE(platform::AtomicFile::write(db, bytes));
  }
  testsupport::LogCapture log;
  {
    auto settings = Settings::openFolder(dir.path());
    ASSERT_TRUE(settings);
    EXPECT_TRUE(log.contains("integrity check"));
    EXPECT_TRUE(log.contains("kept as settings.db.damaged"));
    EXPECT_TRUE(std::filesystem::exists(db.string() + ".damaged"));
    int kept = 0;
    for (int i = 0; i < 400; ++i) {
      kept += settings->plain().has(damage::keyOf(i)) ? 1 : 0;
    }
    // Only the rows of the damaged page are gone, those beyond it come back.
    EXPECT_GT(kept, 360);
    // A page of 4096 bytes has room for about 20 rows of a little over 200 bytes, so losing one
    // leaves about 380 of 400. That lies above the lower bound, while a count below 400 proves
    // that the damage did hit rows.
    EXPECT_LT(kept, 400);
    // The last row comes after the damaged page, so the rescue must go on past the damage and not
    // stop at it.
    EXPECT_TRUE(settings->plain().has(damage::keyOf(399)));
    EXPECT_EQ(settings->obscured().getInt("coins"), 345);
    settings->plain().setInt("after", 1);
    EXPECT_TRUE(settings->commitPending());
  }
  // A fresh capture for the second open: the new database must load without another report of
  // damage and still hold both the rescued values and the one written since.
  testsupport::LogCapture again;
  auto settings = Settings::openFolder(dir.path());
  ASSERT_TRUE(settings);
  EXPECT_FALSE(again.contains("damaged"));
  EXPECT_EQ(settings->plain().getInt("after"), 1);
  EXPECT_EQ(settings->obscured().getInt("coins"), 345);
}

TEST(SettingsStores, ACommitThatMeetsDamageMovesEverythingToANewDatabase) {
  testsupport::TempDataDir dir;
  platform::Settings::uninstall();
  auto settings = Settings::openFolder(dir.path());
  ASSERT_TRUE(settings);
  settings->plain().setInt("level", 7);
  settings->obscured().setInt("coins", 345);
  ASSERT_TRUE(settings->commitPending());
  {
    // Damage as the running game meets it: the table now points at a page
    // the file does not have.
    RawDb raw(dir.path());
    // Lets this connection edit the schema table, which SQLite otherwise refuses.
    raw.exec("PRAGMA writable_schema=ON");
    raw.exec("UPDATE sqlite_master SET rootpage=9999 WHERE name='plain'");
    // The changed version makes the connection that is already open load the schema again; with
    // its cached copy it would go on using the old page and not meet the damage.
    raw.exec("PRAGMA schema_version=1000");
  }
  testsupport::LogCapture log;
  settings->plain().setInt("level", 8);
  // The commit still succeeds, because the damaged file is put aside and the write goes to a new
  // database. "coins" has not changed since the first commit, so finding it after the reopen shows
  // that more than the pending change was carried over.
  EXPECT_TRUE(settings->commitPending());
  EXPECT_TRUE(log.contains("kept as settings.db.damaged"));
  settings->plain().setInt("later", 1);
  EXPECT_TRUE(settings->commitPending());
  // Closes the database before it is opened again; a plain assignment would open the second one
  // while the first was still in use.
  settings.reset();
  settings = Settings::openFolder(dir.path());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->plain().getInt("level"), 8);
  EXPECT_EQ(settings->plain().getInt("later"), 1);
  EXPECT_EQ(settings->obscured().getInt("coins"), 345);
}

// Returns the files of the folder whose bytes hold the text.
std::vector<std::string> filesHolding(const std::filesystem::path& dir, const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      // Searches the raw bytes of each file, so the text is also found in the log and in database
      // pages that no row uses any more.
      const auto bytes = platform::AtomicFile::read(entry.path());
      if (bytes && bytes->find(text) != std::string::npos) {
        found.push_back(entry.path().filename().string());
      }
    }
  }
  return found;
}

TEST(SettingsStores, AScrubbedRemovalLeavesTheValueInNoFile) {
  testsupport::TempDataDir dir;
  const std::string secret = "hunter2-plain-password";
  // Fifty values of 100 bytes fill more than one page of 4096, so the secret lies in a table of
  // several pages.
  for (int i = 0; i < 50; ++i) {
    dir.settings().plain().setString("filler" + std::to_string(i), std::string(100, 'f'));
  }
  dir.settings().plain().setString("PASSWORD", secret);
  ASSERT_TRUE(dir.settings().commitPending());
  // Proves that the search can find the value while it is stored; without this, the empty results
  // below would mean little.
  ASSERT_FALSE(filesHolding(dir.path(), secret).empty());
  dir.settings().plain().remove("PASSWORD");
  // Deleting a row in SQLite can leave its bytes in free space and in the log, so an ordinary
  // commit is not enough to remove the text from the files.
  ASSERT_TRUE(dir.settings().commitAndScrub());
  EXPECT_EQ(filesHolding(dir.path(), secret), std::vector<std::string>{});
  platform::Settings::uninstall();
  // Checked again once the settings are let go, since closing a database can move log content into
  // the main file.
  EXPECT_EQ(filesHolding(dir.path(), secret), std::vector<std::string>{});
}

TEST(SettingsStores, PlayerFilesAreOwnerOnlyAndTheDataFolderIsTightened) {
  testsupport::TempDataDir dir;
  platform::Settings::uninstall();
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  // Removed so that the next open creates them anew and the test sees the bits given at creation.
  for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm"}) {
    std::filesystem::remove(dir.path() / name);
  }
  auto settings = Settings::openFolder(dir.path());
  ASSERT_TRUE(settings);
  settings->plain().setInt("a", 1);
  ASSERT_TRUE(settings->commitPending());
  auto bits = [](const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
  };
  // The folder had been set to 0755 above, so opening must have narrowed it.
  EXPECT_EQ(bits(dir.path()), 0700u);
  for (const char* name : {"settings.db", "settings.db-wal", "settings.key"}) {
    EXPECT_EQ(bits(dir.path() / name), 0600u) << name;
  }
  // An existing database made with looser bits is tightened too.
  settings.reset();
  ::chmod((dir.path() / "settings.db").c_str(), 0644);
  settings = Settings::openFolder(dir.path());
  EXPECT_EQ(bits(dir.path() / "settings.db"), 0600u);
  ASSERT_FALSE(platform::AtomicFile::write(dir.path() / "save", "x",
                                           platform::AtomicFile::Mode::PlayerData));
  EXPECT_EQ(bits(dir.path() / "save"), 0600u);
}

TEST(SettingsStores, AnUnusableFolderFallsBackToMemory) {
  testsupport::TempDataDir dir;
  ASSERT_FALSE(platform::AtomicFile::write(dir.path() / "file", "x"));
  testsupport::LogCapture log;
  // "file" is a regular file, so no folder can be made below it, whatever rights the user has.
  auto settings = Settings::openFolderOrMemory(dir.path() / "file" / "profile");
  ASSERT_TRUE(settings);
  // An empty folder is how settings held in memory can be told from those on disk.
  EXPECT_TRUE(settings->folder().empty());
  EXPECT_TRUE(log.contains("kept in memory only"));
}

TEST(SettingsStores, CurrentFallsBackToMemoryWhenNothingIsInstalled) {
  platform::Settings::uninstall();
  testsupport::LogCapture log;
  platform::Settings::current().plain().setInt("x", 4);
  // The second call must return the same settings as the first, or the 4 would be gone.
  EXPECT_EQ(platform::Settings::current().plain().getInt("x"), 4);
  EXPECT_TRUE(log.contains("settings are kept in memory only"));
  // Drops the fallback settings, so that the value of "x" does not reach a later test.
  platform::Settings::uninstall();
}

}  // namespace
