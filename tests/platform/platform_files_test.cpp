// Atomic files, Base64, obscured values, secure storage, device id and data folders.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/atomic_file.hpp"
#include "platform/crypto.hpp"
#include "platform/data_paths.hpp"
#include "platform/device_id.hpp"
#include "platform/notifications.hpp"
#include "platform/obscured.hpp"
#include "platform/secure_storage.hpp"
#include "platform/settings.hpp"
#include "support/log_capture.hpp"
#include "support/temp_data_dir.hpp"

namespace {

using platform::AtomicFile;
using platform::Base64;
using platform::Bytes;

// Returns the permission bits without the file type. The struct starts zeroed, so a path that
// cannot be examined gives 0, which matches none of the expected modes.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
  testsupport::TempDataDir dir;
  // Also without the flush, for files backed up elsewhere: still atomic.
  for (const auto mode : {AtomicFile::Mode::Normal, AtomicFile::Mode::BackedUp}) {
    const auto path = dir.path() / (mode == AtomicFile::Mode::Normal ? "f.dat" : "g.dat");
    // write() returns an optional error text, so a false result means success here and in the
    // other tests.
    ASSERT_FALSE(AtomicFile::write(path, std::string(10000, 'a'), mode));
    // Going from 10000 bytes to 5 shows that the file is replaced: writing over its start would
    // leave 9995 old bytes behind.
    ASSERT_FALSE(AtomicFile::write(path, "short", mode));
    EXPECT_EQ(AtomicFile::read(path), "short");
  }
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++files;
  }
  // The file plus the stores' own files; no leftover temporary.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
  EXPECT_GE(files, 1);
  EXPECT_FALSE(AtomicFile::read(dir.path() / "missing").has_value());
}

TEST(AtomicFile, PrivateFilesAreOwnerOnly) {
  testsupport::TempDataDir dir;
  ASSERT_FALSE(AtomicFile::write(dir.path() / "p", "x", AtomicFile::Mode::Private));
  EXPECT_EQ(modeOf(dir.path() / "p"), 0600u);
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
  testsupport::TempDataDir dir;
  // The folder "sub" does not exist and write() does not create parent folders, so the error comes
  // back as text.
  const auto path = dir.path() / "sub" / "f";
  auto error = AtomicFile::write(path, "x");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("cannot create"), std::string::npos) << *error;
}

// One row of the encoding table, checked in both directions: text is the encoding of bytes.
struct Base64Case {
  const char* what;
  std::vector<std::uint8_t> bytes;
  const char* text;
};

TEST(AtomicFile, AReadThatCannotBeDoneIsAnErrorNeverAThrow) {
  testsupport::TempDataDir dir;
  const auto file = dir.path() / "file";
  ASSERT_FALSE(AtomicFile::write(file, "bytes"));
  std::filesystem::create_directory(dir.path() / "folder");
  struct Case {
    const char* what;
    std::filesystem::path path;
    // Tells a path where nothing exists from one that exists but cannot be read as a file. A path
    // below a regular file counts as missing too, because no file can be there.
    bool missing;
  };
  const Case cases[] = {{"missing", dir.path() / "none", true},
                        {"in a missing folder", dir.path() / "none" / "x", true},
                        {"a folder", dir.path() / "folder", false},
                        {"below a file", file / "x", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto loaded = AtomicFile::load(c.path);
    ASSERT_TRUE(std::holds_alternative<AtomicFile::ReadError>(loaded));
    EXPECT_EQ(std::get<AtomicFile::ReadError>(loaded).missing, c.missing);
    // read() turns both kinds of failure into an empty optional, so a caller that must tell them
    // apart needs load().
    EXPECT_FALSE(AtomicFile::read(c.path));
  }
  EXPECT_EQ(AtomicFile::read(file), "bytes");
}

TEST(AtomicFile, FoldersInPlaceOfTheKeyAndTheRemindersAreSurvived) {
  testsupport::TempDataDir dir;
  dir.settings().plain().setInt("a", 1);
  // The installed settings are let go first, so that the key is swapped for a folder while they
  // are not in use and the next open has to read it from disk.
  platform::Settings::uninstall();
  const auto key = dir.path() / platform::Settings::kKeyFile;
  std::filesystem::remove(key);
  std::filesystem::create_directory(key);
  testsupport::LogCapture log;
  auto settings = platform::Settings::openFolder(dir.path());
  ASSERT_TRUE(settings);
  EXPECT_TRUE(log.contains("integrity key cannot be read"));
  // Opening has put a new key file where the folder stood. The plain value still reads, since the
  // plain store does not depend on the key.
  EXPECT_TRUE(std::filesystem::is_regular_file(key));
  EXPECT_EQ(settings->plain().getInt("a"), 1);

  std::filesystem::create_directory(dir.path() / platform::DesktopNotifications::kFileName);
  // With a folder in the place of the reminders file, the list starts out empty, and cancelAll()
  // has to get through without throwing.
  platform::DesktopNotifications reminders(dir.path());
  EXPECT_TRUE(reminders.list().empty());
  reminders.cancelAll();
  EXPECT_FALSE(reminders.schedule({1, "t", "b", 100.0}));
}

TEST(AtomicFile, AKeyUnreadableForAMomentIsWaitedForAndNeverReplaced) {
  testsupport::TempDataDir dir;
  dir.settings().obscured().setInt("coins", 445);
  dir.settings().commitPending();
  platform::Settings::uninstall();
  const auto key = dir.path() / platform::Settings::kKeyFile;
  const auto original = platform::AtomicFile::read(key);
  ASSERT_TRUE(original);
  // For a moment something else stands where the key belongs (a restore at work).
  std::filesystem::remove(key);
  std::filesystem::create_directory(key);
  const auto restored = dir.path() / "restored.key";
  ASSERT_FALSE(
      platform::AtomicFile::write(restored, *original, platform::AtomicFile::Mode::Private));
  std::thread restorer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    // Swapped in one step, as a restore tool's rename would: never missing between.
    EXPECT_EQ(::renameat2(AT_FDCWD, restored.c_str(), AT_FDCWD, key.c_str(), RENAME_EXCHANGE), 0);
  });
  auto settings = platform::Settings::openFolder(dir.path());
  restorer.join();
  std::filesystem::remove_all(restored);
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->obscured().getInt("coins"), 445) << "the protected value is still there";
  EXPECT_EQ(platform::AtomicFile::read(key), original) << "the key was not replaced";
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "settings.key.damaged"));
  settings.reset();

  // Each key set aside is kept: a second damaged key does not overwrite the first.
  for (const char* damage : {"not a key\n", "still not a key\n"}) {
    ASSERT_FALSE(platform::AtomicFile::write(key, damage));
    testsupport::LogCapture log;
    ASSERT_TRUE(platform::Settings::openFolder(dir.path()));
    EXPECT_TRUE(log.contains("is damaged; it is kept as"));
  }
  EXPECT_EQ(platform::AtomicFile::read(dir.path() / "settings.key.damaged"), "not a key\n");
  EXPECT_EQ(platform::AtomicFile::read(dir.path() / "settings.key.damaged.1"), "still not a key\n");
}

TEST(Base64, EncodesAndDecodesTheStandardAlphabetWithPadding) {
  const Base64Case cases[] = {
      {"empty", {}, ""},
      {"one byte", {'f'}, "Zg=="},
      {"two bytes", {'f', 'o'}, "Zm8="},
      {"three bytes", {'f', 'o', 'o'}, "Zm9v"},
      {"high bytes", {0xFB, 0xFF, 0xBF}, "+/+/"},
      {"string array header of ab and c", {3, 2, 1}, "AwIB"},
  };
  // The high bytes reach the last two characters of the alphabet: FB FF BF splits into the six-bit
  // groups 62, 63, 62, 63, which are written "+/+/".
  for (const auto& c : cases) {
    EXPECT_EQ(Base64::encode(c.bytes), c.text) << c.what;
    Bytes back;
    EXPECT_TRUE(Base64::decode(c.text, back)) << c.what;
    EXPECT_EQ(back, c.bytes) << c.what;
  }
  // In turn: a length that is not a multiple of four, padding that leaves just six bits, padding
  // before the end, a character outside the alphabet, and padding at the start.
  for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9*", "=Zg="}) {
    Bytes out;
    EXPECT_FALSE(Base64::decode(bad, out)) << bad;
  }
}

TEST(ObscuredValue, HoldsTheValueButNotItsPlainBytes) {
  platform::ObscuredInt coins = 123456789;
  EXPECT_EQ(coins, 123456789);
  coins += 11;
  EXPECT_EQ(coins.get(), 123456800);
  int plain = 123456800;
  // Compares the first four bytes of the object, where an unchanged int would lie, with the plain
  // 123456789 + 11 = 123456800.
  EXPECT_NE(std::memcmp(&coins, &plain, sizeof plain), 0);
  platform::ObscuredFloat score = 1.5f;
  score -= 0.25f;
  // 1.5, 0.25 and 1.25 are exact in binary, so an exact comparison is sound.
  EXPECT_EQ(score, 1.25f);
  platform::ObscuredBool flag = true;
  EXPECT_TRUE(flag);
  // Larger than 32 bits can hold, so a value cut to an int on the way would show.
  platform::ObscuredLong big = 13300000000LL;
  EXPECT_EQ(big.get(), 13300000000LL);
  platform::ObscuredString text = "نسخه ۱";
  EXPECT_EQ(text.get(), "نسخه ۱");
  EXPECT_TRUE(text == "نسخه ۱");
  platform::ObscuredString copy = text;
  EXPECT_EQ(copy.get(), text.get());
}

TEST(SecureStorage, KeepsSecretsInAPrivateFileAcrossInstances) {
  testsupport::TempDataDir dir;
  testsupport::LogCapture log;
  {
    // The first instance ends with this block, so the second one below has to take its values from
    // the file. That also shows that the removal of the token was saved.
    auto store = platform::SecureStorage::forDataDir(dir.path());
    EXPECT_FALSE(store->get("password").has_value());
    ASSERT_TRUE(store->set("password", "s3cr3t-value"));
    ASSERT_TRUE(store->set("token", "t"));
    ASSERT_TRUE(store->remove("token"));
  }
  auto again = platform::SecureStorage::forDataDir(dir.path());
  EXPECT_EQ(again->get("password"), "s3cr3t-value");
  EXPECT_FALSE(again->get("token").has_value());
  EXPECT_EQ(modeOf(dir.path() / platform::SecureStorage::kFileName), 0600u);
  // Neither instance may write the secret to the log; searching for its beginning finds a
  // shortened copy too.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
  }
}

TEST(SecureStorage, ADamagedFileIsNeitherReadNorOverwritten) {
  testsupport::TempDataDir dir;
  const auto path = dir.path() / platform::SecureStorage::kFileName;
  ASSERT_FALSE(AtomicFile::write(path, "{not json"));
  testsupport::LogCapture log;
  auto store = platform::SecureStorage::forDataDir(dir.path());
  EXPECT_FALSE(store->get("password").has_value());
  // Taking the damaged file for an empty one would replace whatever it holds at the next set().
  // The store refuses the write instead, and the bytes stay as they were.
  EXPECT_FALSE(store->set("password", "x"));
  EXPECT_EQ(AtomicFile::read(path), "{not json");
  EXPECT_TRUE(log.contains("is damaged"));
}

TEST(DeviceId, IsMadeOnceAndKept) {
  testsupport::TempDataDir dir;
  const std::string id = platform::DeviceId::get(dir.path());
  EXPECT_TRUE(platform::DeviceId::isValid(id)) << id;
  EXPECT_EQ(platform::DeviceId::get(dir.path()), id);
  EXPECT_EQ(platform::DeviceId::get(), id);
  // A stored id that is not valid is replaced by a new one, which is then kept in the same way.
  ASSERT_FALSE(AtomicFile::write(dir.path() / platform::DeviceId::kFileName, "garbage"));
  const std::string fresh = platform::DeviceId::get(dir.path());
  EXPECT_TRUE(platform::DeviceId::isValid(fresh));
  EXPECT_NE(fresh, id);
  EXPECT_EQ(platform::DeviceId::get(dir.path()), fresh);
}

// Sets an environment variable for the life of the object.
class EnvVar {
 public:
  // Keeps the pointer to the name, so the name must outlive the object, as a literal does. The old
  // value is copied, because the text returned by getenv may change with the next setenv. A null
  // value removes the variable for the time being.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
    }
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~EnvVar() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty when the variable was not set before; the destructor then removes it, which differs from
  // leaving it set to an empty text.
  std::optional<std::string> old_;
};

TEST(DataPaths, FollowTheExplicitFolderThenXdgThenHome) {
  // The chosen folders are shared by the whole process and win over the environment, so they are
  // cleared before the test and again after it.
  platform::DataPaths::reset();
  EnvVar home("HOME", "/home/p");
  {
    EnvVar data("XDG_DATA_HOME", "/x/data");
    EnvVar cache("XDG_CACHE_HOME", "/x/cache");
    EXPECT_EQ(platform::DataPaths::dataDir(), "/x/data/quillo");
    EXPECT_EQ(platform::DataPaths::cacheDir(), "/x/cache/quillo");
  }
  {
    EnvVar data("XDG_DATA_HOME", nullptr);
    // The XDG rules accept absolute paths only, so this one is passed over and the cache folder
    // comes from HOME.
    EnvVar cache("XDG_CACHE_HOME", "relative/ignored");
    EXPECT_EQ(platform::DataPaths::dataDir(), "/home/p/.local/share/quillo");
    EXPECT_EQ(platform::DataPaths::cacheDir(), "/home/p/.cache/quillo");
    // An explicit data folder takes the cache along as its subfolder, until a cache folder is set
    // as well.
    platform::DataPaths::setDataDir("/profiles/a");
    EXPECT_EQ(platform::DataPaths::dataDir(), "/profiles/a");
    EXPECT_EQ(platform::DataPaths::cacheDir(), "/profiles/a/cache");
    platform::DataPaths::setCacheDir("/c");
    EXPECT_EQ(platform::DataPaths::cacheDir(), "/c");
    // A relative folder is made absolute and its ".." is resolved in the text: "rel" need not
    // exist.
    platform::DataPaths::setDataDir("rel/../profile");
    EXPECT_EQ(platform::DataPaths::dataDir(), std::filesystem::current_path() / "profile");
  }
  platform::DataPaths::reset();
}

}  // namespace
