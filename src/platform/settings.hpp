#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/obscured.hpp"

struct sqlite3;

namespace platform {

// A value kept in a settings store. The plain and scrambled stores hold int32,
// float and text; the obscured store holds every alternative.
using SettingValue = std::variant<std::int32_t, std::int64_t, float, double, bool, std::string>;

class Settings;

// The plain key-value store: int, float and text by key, stored as they are. A
// key never written reads as 0, 0.0 or empty text; a key holding another type
// reads as that default too.
class PlainStore {
 public:
  void setInt(std::string_view key, std::int32_t value);
  void setFloat(std::string_view key, float value);
  void setString(std::string_view key, std::string_view value);
  std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0.0f) const;
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  bool has(std::string_view key) const;
  void remove(std::string_view key);
  // Removes every plain key, the scrambled store's keys included.
  void deleteAll();
  // Calls fn for every stored key and value, in key order.
  void forEach(const std::function<void(const std::string&, const SettingValue&)>& fn) const;

 private:
  friend class Settings;
  friend class ScrambledStore;
  explicit PlainStore(Settings& owner) : owner_(owner) {}
  void put(std::string_view key, SettingValue value);
  const SettingValue* find(std::string_view key) const;

  Settings& owner_;
  std::map<std::string, SettingValue, std::less<>> values_;
};

// The obscured store: values of six types kept under their keys in masked form,
// each with an integrity tag. A value edited outside the game fails its tag when
// the stores open, is logged and reads as absent.
class ObscuredStore {
 public:
  void setInt(std::string_view key, std::int32_t value) { put(key, value); }
  void setLong(std::string_view key, std::int64_t value) { put(key, value); }
  void setFloat(std::string_view key, float value) { put(key, value); }
  void setDouble(std::string_view key, double value) { put(key, value); }
  void setBool(std::string_view key, bool value) { put(key, value); }
  void setString(std::string_view key, std::string_view value) { put(key, std::string(value)); }
  std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
  std::int64_t getLong(std::string_view key, std::int64_t fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0.0f) const;
  double getDouble(std::string_view key, double fallback = 0.0) const;
  bool getBool(std::string_view key, bool fallback = false) const;
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  bool has(std::string_view key) const;
  void remove(std::string_view key);
  void deleteAll();
  // Returns the stored value of any type, or nullopt.
  std::optional<SettingValue> get(std::string_view key) const;
  // Stores a value of any type.
  void put(std::string_view key, SettingValue value);
  // Calls fn for every stored key and value, in key order.
  void forEach(const std::function<void(const std::string&, const SettingValue&)>& fn) const;

 private:
  friend class Settings;
  explicit ObscuredStore(Settings& owner) : owner_(owner) {}

  Settings& owner_;
  // The payload (type byte and value) stays masked in memory too.
  std::map<std::string, ObscuredString, std::less<>> values_;
};

// The settings-store wrapper: keys and values are scrambled and tagged before
// they go to the plain store, so neither the key names nor the numbers can be
// read or edited there. An absent or edited integer reads 0.
class ScrambledStore {
 public:
  void setInt(std::string_view key, std::int32_t value) { put(key, value); }
  void setFloat(std::string_view key, float value) { put(key, value); }
  void setString(std::string_view key, std::string_view value) { put(key, std::string(value)); }
  std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const;
  float getFloat(std::string_view key, float fallback = 0.0f) const;
  std::string getString(std::string_view key, std::string_view fallback = {}) const;
  bool has(std::string_view key) const;
  void remove(std::string_view key);
  // Calls fn for every wrapper key (unscrambled) and value, in key order.
  void forEach(const std::function<void(const std::string&, const SettingValue&)>& fn) const;

  // Returns the key as it is stored in the plain store.
  std::string scrambledKey(std::string_view key) const;

 private:
  friend class Settings;
  explicit ScrambledStore(Settings& owner) : owner_(owner) {}
  void put(std::string_view key, SettingValue value);
  std::optional<SettingValue> get(std::string_view key) const;
  std::optional<std::string> unscrambleKey(std::string_view stored) const;

  Settings& owner_;
  mutable std::map<std::string, std::string, std::less<>> key_cache_;
  // The last stored text seen for a key and what it decoded to; a read whose
  // stored text is unchanged skips the decoding.
  mutable std::map<std::string, std::pair<std::string, SettingValue>, std::less<>> decoded_;
};

// Something that writes a file that must agree with the settings (the save
// file). It is called right after each successful commit of the settings.
class CommitWriter {
 public:
  virtual ~CommitWriter() = default;
  // Returns true while a write is waiting.
  virtual bool hasPendingWrite() const = 0;
  // Writes what is waiting; false keeps it waiting for the next commit.
  virtual bool writeAfterCommit() = 0;
  // Tells the writer that the stores it was added to are closing (after their last commit).
  virtual void settingsClosing(const Settings* /*settings*/) {}
};

// The three settings stores on one SQLite database (WAL) in the data folder.
// Reads come from memory; writes are held until commitPending(), which the frame
// loop calls at the end of every frame, on pause and on quit, and which writes
// them all in one transaction. The integrity key lives in a private key file
// beside the database, never in it.
class Settings {
 public:
  // Opens (or creates) the stores in the folder; nullptr, logged, when it cannot.
  static std::unique_ptr<Settings> openFolder(const std::filesystem::path& dir);
  // Opens stores that live only in memory (tests, or when no folder can be opened).
  static std::unique_ptr<Settings> openInMemory();
  // Opens the folder's stores, or in-memory ones (logged) when the folder cannot be used.
  static std::unique_ptr<Settings> openFolderOrMemory(const std::filesystem::path& dir);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // Returns the process-wide stores the game uses; in-memory ones, with a warning,
  // if none were installed.
  static Settings& current();
  // Makes these stores the process-wide ones; the previous ones are committed and closed.
  static void install(std::unique_ptr<Settings> settings);
  // Takes the process-wide stores back (committed), leaving none installed.
  static std::unique_ptr<Settings> uninstall();
  static bool installed();

  PlainStore& plain() { return plain_; }
  ObscuredStore& obscured() { return obscured_; }
  ScrambledStore& scrambled() { return scrambled_; }
  const PlainStore& plain() const { return plain_; }
  const ObscuredStore& obscured() const { return obscured_; }
  const ScrambledStore& scrambled() const { return scrambled_; }

  // Writes every held change in one transaction, then lets the commit writers
  // write; returns false (changes kept for the next call) when the database
  // refuses. Does nothing when nothing changed.
  bool commitPending();
  // Commits, then folds the log into the database and truncates it, so a
  // removed value (a secret moved elsewhere) is left in no file.
  bool commitAndScrub();
  // Returns true when commitPending() has something to write.
  bool hasPending() const;
  // Forgets the held changes of the database, as a crash would (tests); the
  // in-memory values are reloaded from the database.
  void discardPending();

  void addCommitWriter(CommitWriter* writer);
  void removeCommitWriter(CommitWriter* writer);

  // Returns the folder of the database; empty for in-memory stores.
  const std::filesystem::path& folder() const { return folder_; }
  // File names inside the data folder.
  static constexpr const char* kDatabaseFile = "settings.db";
  static constexpr const char* kKeyFile = "settings.key";

 private:
  friend class PlainStore;
  friend class ObscuredStore;
  friend class ScrambledStore;
  struct Keys {
    std::array<std::uint8_t, 32> obscured_tag{};
    std::array<std::uint8_t, 32> obscured_mask{};
    std::array<std::uint8_t, 32> wrapper_key_tag{};
    std::array<std::uint8_t, 32> wrapper_key_mask{};
    std::array<std::uint8_t, 32> wrapper_value_tag{};
    std::array<std::uint8_t, 32> wrapper_value_mask{};
  };
  enum class Table { Plain, Obscured };

  Settings();
  bool openDatabase(const std::string& uri);
  bool loadRows(bool backwards = false);
  void deriveKeys(std::span<const std::uint8_t> install_key);
  void markPlain(std::string_view key);
  void markObscured(std::string_view key);
  bool writePending();
  bool quickCheck();
  // Marks the database damaged when its last error says so.
  void noteDamage();
  void salvageRows();
  // Keeps the damaged database aside and writes the values in memory into a new one.
  bool startNewDatabase();

  std::filesystem::path folder_;
  sqlite3* db_ = nullptr;
  Keys keys_;
  PlainStore plain_;
  ObscuredStore obscured_;
  ScrambledStore scrambled_;
  // Keys changed since the last commit; the current value (or its absence) is
  // read from the caches at commit time.
  std::map<std::string, bool, std::less<>> dirty_plain_;
  std::map<std::string, bool, std::less<>> dirty_obscured_;
  bool clear_plain_ = false;
  bool clear_obscured_ = false;
  std::vector<CommitWriter*> writers_;
  bool last_commit_failed_ = false;
  bool damaged_ = false;
};

}  // namespace platform
