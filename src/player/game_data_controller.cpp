#include "player/game_data_controller.hpp"

#include <algorithm>
#include <numeric>
#include <type_traits>

#include <spdlog/spdlog.h>

#include "platform/atomic_file.hpp"
#include "platform/data_paths.hpp"
#include "player/currency_handler.hpp"
#include "player/game_backup_data_controller.hpp"
#include "player/game_state.hpp"
#include "player/prefs.hpp"
#include "player/record_fields.hpp"

namespace quillo {
namespace {
using Backup = GameBackUpDataController;
// Shared by the first run and ResetAllowedVideoRewardNum, so a new game and a reset grant the same
// number.
constexpr std::int32_t kVideoAllowance = 3;
}  // namespace

std::string BuildAppVersion() {
  return QUILLO_APP_VERSION;
}

GameDataController::GameDataController(Options options) : options_(std::move(options)) {
  // A later owner still loads a record of its own but is not published. The destructor clears
  // `instance` only if it points to the object being destroyed, so the end of a later owner leaves
  // the first one in place.
  if (instance != nullptr) {
    spdlog::warn("player: a second player-data owner was created; the first one stays in charge");
  } else {
    instance = this;
  }
  networkStatusUrl_ = options_.network_status_url;
  AttachToSettings();
  InitializeGameVariables();
  // Grown here rather than after the first frame, so nothing in that frame can
  // index a level beyond a record saved by a version with fewer levels.
  CheckLevelsNumberChange();
}

GameDataController::~GameDataController() {
  // What this frame saved must reach the disk before the owner goes.
  if (attached_ != nullptr) {
    if (pending_image_) {
      attached_->commitPending();
    }
    // Must happen before this object is gone, or the settings would keep a pointer to a destroyed
    // writer.
    attached_->removeCommitWriter(this);
  }
  // The image is still here if the settings closed first, so that no commit could run, or if the
  // write after the commit failed. This is a last, direct attempt.
  if (pending_image_) {
    writeAfterCommit();
  }
  if (instance == this) {
    instance = nullptr;
  }
}

// The current settings object can change during the life of this owner, so Save and FlushNow call
// this each time. The registration moves from the old object to the new one; if nothing changed,
// it returns at once.
void GameDataController::AttachToSettings() {
  platform::Settings& current = platform::Settings::current();
  if (&current == attached_) {
    return;
  }
  if (attached_ != nullptr) {
    attached_->removeCommitWriter(this);
  }
  current.addCommitWriter(this);
  attached_ = &current;
}

// Drops the pointer so that neither AttachToSettings nor the destructor calls into closed
// settings. A notice from an object this owner has already left changes nothing.
void GameDataController::settingsClosing(const platform::Settings* settings) {
  if (settings == attached_) {
    attached_ = nullptr;
  }
}

void GameDataController::InitializeGameVariables() {
  const std::filesystem::path path = saveFilePath();
  auto loaded = platform::AtomicFile::load(path);
  std::optional<std::string> bytes;
  if (auto* read = std::get_if<std::string>(&loaded)) {
    bytes = std::move(*read);
  }
  std::optional<SaveFileFormat::Decoded> file;
  if (const auto* error = std::get_if<platform::AtomicFile::ReadError>(&loaded)) {
    if (error->missing) {
      spdlog::info("player: no save file at {}", path.string());
    } else {
      spdlog::warn("player: the save file cannot be read ({}); the backup is used if there is one",
                   error->text);
      MoveUnreadableAside();
    }
  } else {
    auto decoded = SaveFileFormat::Decode(*bytes);
    if (auto* ok = std::get_if<SaveFileFormat::Decoded>(&decoded)) {
      file = std::move(*ok);
    } else {
      spdlog::warn("player: cannot read the save file {}: {}", path.string(),
                   std::get<std::string>(decoded));
      KeepUnreadableCopy(*bytes);
    }
  }

  const bool has_backup = Backup::GetIsGameHaveBackUpData();
  const std::uint64_t backup_sequence = Backup::GetSaveSequence();
  sequence_ = std::max(file ? file->sequence : 0, backup_sequence);

  bool use_file = file.has_value();
  if (file && has_backup && file->sequence < backup_sequence) {
    // The settings were committed but the file's rename never happened (or an
    // older file was put back): the backup is the newer record.
    spdlog::warn(
        "player: the save file (save {}) is older than its backup (save {}); restoring "
        "from the backup",
        file->sequence, backup_sequence);
    use_file = false;
  } else if (file && has_backup && file->sequence > backup_sequence) {
    spdlog::warn(
        "player: the backup (save {}) is older than the save file (save {}); the next save "
        "brings it up to date",
        backup_sequence, file->sequence);
    // The settings are stale as a whole, the coin record with them: the save
    // file's balance and its record win together, or the tamper check would
    // clear a balance nobody tampered with.
    stale_settings_ = true;
  }

  if (use_file) {
    data = std::move(file->data);
    source_ = Source::SaveFile;
    isGameStartedFirstTime = data.isGameStartedFirstTime;
    if (!has_backup && !isGameStartedFirstTime) {
      // A saved game whose settings are gone (a damaged or deleted settings
      // database): nothing disagrees with the save file, so it is the truth.
      spdlog::warn(
          "player: the settings hold no backup of the save file; the missing economy "
          "settings are written again and the coin record follows the saved balance");
      CurrencyHandler::WriteMissingFirstRunValues(data.coins);
      lost_settings_ = true;
    }
  } else if (has_backup) {
    spdlog::info("player: restoring the player record from its backup");
    source_ = Source::Backup;
    RestoreFromBackup();
  } else {
    if (bytes) {
      spdlog::warn("player: no backup of the player record; starting with first-run values");
    } else {
      spdlog::info("player: no backup of the player record; starting with first-run values");
    }
    source_ = Source::FirstRun;
    isGameStartedFirstTime = true;
  }

  if (isGameStartedFirstTime) {
    ApplyFirstRun();
  } else if (source_ == Source::SaveFile) {
    CopyFromData("save file");
    if (lost_settings_ || stale_settings_) {
      RebuildSettingsFromRecord();
      Save();
      FlushNow();
    }
  }
  if (source_ != Source::FirstRun) {
    if (!CurrencyHandler::HasCurrencyRecord()) {
      // An absent record is damage (a rejected row), not tampering: without it
      // the tamper check would clear the balance.
      spdlog::warn("player: the coin record is missing; rebuilt from the balance {}", coins.get());
      CurrencyHandler::SetCurrencyHandler(coins.get());
      FlushNow();
    }
    RaiseUnlockedLevel();
  }
}

void GameDataController::RebuildSettingsFromRecord() {
  CurrencyHandler::SetCurrencyHandler(coins.get());
  CurrencyHandler::SetAllowedVideoRewardNum(allowedVideoRewardNum);
  spdlog::warn("player: settings rebuilt from the save file: coin record {}, video allowance {}",
               coins.get(), allowedVideoRewardNum.get());
}

// LastLevel counts from 1 and the setting from 0. If the record has level 8 open and the setting
// holds 4, `last` is 7 and the setting is raised to 7; the log then speaks of levels 5 and 8. A
// setting that is already higher is left alone.
void GameDataController::RaiseUnlockedLevel() {
  // The map opens levels up to the unlocked-level setting; a lost or stale
  // setting must not hide levels the record has unlocked.
  const int last = LastLevel() - 1;
  const int stored = Prefs::unlockedLevel();
  if (stored >= last) {
    return;
  }
  Prefs::setUnlockedWorld(0);
  Prefs::setUnlockedSubWorld(0);
  Prefs::setUnlockedLevel(last);
  FlushNow();
  spdlog::warn("player: the unlocked level setting ({}) was behind the record; rebuilt as level {}",
               stored + 1, last + 1);
}

void GameDataController::RestoreFromBackup() {
  data = Backup::Read();
  CopyFromData("backup");
  data = LiveToData();
  Save();
  FlushNow();
  Load();
}

void GameDataController::ApplyFirstRun() {
  // Cleared before saving, so that the stored record says the first run is over. Saved as true, it
  // would send the next start through here again and wipe the progress.
  isGameStartedFirstTime = false;
  coins.set(kFirstRunCoins);
  levelsNumber = LevelCounts::TotalLevels();
  currentLevel = 1;
  playerIncurrentLevelScore = 0.0f;
  curAppVersion = options_.app_version;
  CurrencyHandler::WriteFirstRunValues(kFirstRunCoins);
  const auto n = static_cast<std::size_t>(levelsNumber.get());
  levelScore.assign(n, 0.0f);
  // True means locked. Only the first level starts open: three levels give false, true, true. The
  // check on n avoids indexing an empty array.
  levelLock.assign(n, true);
  if (n > 0) {
    levelLock[0] = false;
  }
  allowedVideoRewardNum = kVideoAllowance;
  findedExtraWordsNum = 0;
  findedNormalWordsNum = 0;
  curExtraWordProgress = 0;
  lastLevelCompletedNumber = 0;
  lastClaimDailyRewardServerTime = 0;
  hasLevelUpReward = false;
  data = LiveToData();
  Save();
  FlushNow();
  Load();
}

void GameDataController::CopyFromData(const char* origin) {
  forEachRecordField([this](const auto& field) {
    auto& live = this->*field.live;
    const auto& saved = data.*field.saved;
    if constexpr (isRecordArray<typename std::decay_t<decltype(field)>::SavedType>) {
      live.assign(saved.begin(), saved.end());
    } else if constexpr (std::is_same_v<std::decay_t<decltype(live)>, CoinBalance>) {
      live.set(saved);
    } else {
      live = saved;
    }
  });
  NormaliseArrays(origin);
}

GameData GameDataController::LiveToData() const {
  GameData d;
  forEachRecordField([this, &d](const auto& field) {
    const auto& live = this->*field.live;
    auto& saved = d.*field.saved;
    if constexpr (isRecordArray<typename std::decay_t<decltype(field)>::SavedType>) {
      saved.assign(live.begin(), live.end());
    } else {
      saved = live.get();
    }
  });
  return d;
}

// Every reader indexes the arrays by level up to levelsNumber, so arrays that
// came back short (a damaged backup key) are filled in: no score, and locked
// beyond the levels the completion counter says were reached.
void GameDataController::NormaliseArrays(const char* origin) {
  // A negative count becomes 0 before the cast; cast directly, -1 would turn into an enormous
  // size.
  const auto n = static_cast<std::size_t>(std::max(levelsNumber.get(), 0));
  if (levelScore.size() >= n && levelLock.size() >= n) {
    return;
  }
  spdlog::warn(
      "player: the {} holds {} scores and {} locks for {} levels; the missing levels are "
      "filled in",
      origin, levelScore.size(), levelLock.size(), n);
  if (levelScore.size() < n) {
    levelScore.resize(n, 0.0f);
  }
  const auto reached = static_cast<std::size_t>(std::max(lastLevelCompletedNumber.get(), 0));
  // Index i stands for level i + 1, so `reached` is also the index of the level after the last
  // completed one, which stays open. With 6 levels, 2 surviving locks and a counter of 3, indexes
  // 2 and 3 are opened and 4 and 5 locked. Locks that survived keep their values.
  for (std::size_t i = levelLock.size(); i < n; ++i) {
    levelLock.emplace_back(i > reached);
  }
  if (n > 0) {
    levelLock[0] = false;
  }
}

// Only stages the record; the disk is reached at the next settings commit. The number is raised
// before the image and the backup are made, so both carry the same one. A second save before the
// commit replaces the first image, and only the latest is written.
void GameDataController::Save() {
  AttachToSettings();
  data = LiveToData();
  ++sequence_;
  pending_image_ = SaveFileFormat::Encode(data, sequence_);
  WriteBackup();
}

void GameDataController::WriteBackup() {
  Backup::Write(data, sequence_);
}

// Returns true if nothing is waiting or the file was written. On failure the image is kept, so a
// later call can try again with the same record or with a newer one that has replaced it.
bool GameDataController::writeAfterCommit() {
  if (!pending_image_) {
    return true;
  }
  if (!platform::DataPaths::ensureDir(options_.data_dir)) {
    return false;
  }
  // The settings transaction just made the same record durable in the backup,
  // which also wins over a torn file at the next start; one sync is enough.
  if (auto error = platform::AtomicFile::write(saveFilePath(), *pending_image_,
                                               platform::AtomicFile::Mode::BackedUp)) {
    // Logs the first failure of a series only, so a full disk does not fill the log with one error
    // per save. A successful write clears the mark, and the next failure is logged again.
    if (!write_failed_) {
      spdlog::error(
          "player: cannot write the save file: {}; the backup in the settings holds the "
          "record",
          *error);
    }
    write_failed_ = true;
    return false;
  }
  write_failed_ = false;
  pending_image_.reset();
  return true;
}

// Attaches first, because the commit reaches writeAfterCommit only through the settings object
// this owner is registered with.
void GameDataController::FlushNow() {
  AttachToSettings();
  platform::Settings::current().commitPending();
}

// Refreshes `data` only and leaves the live fields as they are. A staged image is flushed first,
// or the older file would be read over the newer record. When it returns false, `data` is
// unchanged.
bool GameDataController::Load() {
  if (pending_image_) {
    FlushNow();
  }
  const auto bytes = platform::AtomicFile::read(saveFilePath());
  if (!bytes) {
    return false;
  }
  auto decoded = SaveFileFormat::Decode(*bytes);
  auto* ok = std::get_if<SaveFileFormat::Decoded>(&decoded);
  if (ok == nullptr) {
    return false;
  }
  data = std::move(ok->data);
  return true;
}

void GameDataController::Flush() {
  if (pending_image_) {
    FlushNow();
  }
}

void GameDataController::StartOver() {
  pending_image_.reset();
  lost_settings_ = false;
  stale_settings_ = false;
  sequence_ = 0;
  source_ = Source::FirstRun;
  ApplyFirstRun();
}

void GameDataController::ReloadAfterImport() {
  // Anything staged before the import is older than it and must not land.
  pending_image_.reset();
  lost_settings_ = false;
  stale_settings_ = false;
  const std::uint64_t backup_sequence = Backup::GetSaveSequence();
  std::optional<SaveFileFormat::Decoded> file;
  if (const auto bytes = platform::AtomicFile::read(saveFilePath())) {
    auto decoded = SaveFileFormat::Decode(*bytes);
    if (auto* ok = std::get_if<SaveFileFormat::Decoded>(&decoded)) {
      file = std::move(*ok);
    }
  }
  if (file && file->sequence >= backup_sequence) {
    sequence_ = file->sequence;
    data = std::move(file->data);
    source_ = Source::SaveFile;
    isGameStartedFirstTime = data.isGameStartedFirstTime;
    CopyFromData("save file");
  } else {
    spdlog::warn("player: the imported save file is not readable; using its backup");
    sequence_ = backup_sequence;
    source_ = Source::Backup;
    RestoreFromBackup();
  }
  RaiseUnlockedLevel();
}

void GameDataController::MoveUnreadableAside() const {
  // Whatever stands in the save file's place (a directory, a file the disk
  // cannot read) is moved, not replaced, so the next save has somewhere to go.
  std::filesystem::path aside = saveFilePath();
  aside += ".unreadable";
  std::error_code ec;
  // An earlier file kept under this name is not overwritten. The error code form of these calls
  // reports a failure through `ec`, so a disk problem here does not stop the start with an
  // exception.
  if (std::filesystem::exists(aside, ec)) {
    spdlog::warn("player: {} already exists; the unreadable save file stays where it is",
                 aside.string());
    return;
  }
  std::filesystem::rename(saveFilePath(), aside, ec);
  if (ec) {
    spdlog::warn("player: cannot move the unreadable save file aside: {}", ec.message());
  } else {
    spdlog::info("player: the unreadable save file is kept at {}", aside.string());
  }
}

void GameDataController::KeepUnreadableCopy(const std::string& bytes) const {
  if (bytes.empty()) {
    return;
  }
  // The next save replaces the file; a copy keeps whatever a newer game version
  // or a repair tool could still get out of it.
  std::filesystem::path aside = saveFilePath();
  aside += ".unreadable";
  if (auto error =
          platform::AtomicFile::write(aside, bytes, platform::AtomicFile::Mode::PlayerData)) {
    spdlog::warn("player: cannot keep a copy of the unreadable save file: {}", *error);
  } else {
    spdlog::info("player: a copy of the unreadable save file is kept at {}", aside.string());
  }
}

// Limited by both the array and the level count, so scores stored beyond levelsNumber do not count
// and a short array is not overrun.
float GameDataController::UserTotalScore() const {
  const std::size_t n =
      std::min(levelScore.size(), static_cast<std::size_t>(std::max(levelsNumber.get(), 0)));
  float total = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    total += levelScore[i];
  }
  return total;
}

// Finds the highest open level, counted from 1, and does not stop at a locked one: open, locked,
// open gives 3. With no open level or no levels at all, the answer is 1.
std::int32_t GameDataController::LastLevel() const {
  const std::size_t n =
      std::min(levelLock.size(), static_cast<std::size_t>(std::max(levelsNumber.get(), 0)));
  std::int32_t last = 1;
  for (std::size_t i = 0; i < n; ++i) {
    if (!levelLock[i]) {
      last = static_cast<std::int32_t>(i) + 1;
    }
  }
  return last;
}

// The allowance is held both in the record and by CurrencyHandler, so both are set here to keep
// them equal.
void GameDataController::ResetAllowedVideoRewardNum() {
  allowedVideoRewardNum = kVideoAllowance;
  CurrencyHandler::SetAllowedVideoRewardNum(kVideoAllowance);
  Save();
}

// Only ever grows the record. With 50 saved levels and 60 in the game, the first 50 keep their
// scores and locks and the last 10 start locked with no score. If the game has fewer levels, the
// record stays as it is.
void GameDataController::CheckLevelsNumberChange() {
  const std::int32_t total = LevelCounts::TotalLevels();
  if (levelsNumber >= total) {
    return;
  }
  const auto old_count = static_cast<std::size_t>(std::max(levelsNumber.get(), 0));
  std::vector<platform::ObscuredFloat> scores(static_cast<std::size_t>(total), 0.0f);
  std::vector<platform::ObscuredBool> locks(static_cast<std::size_t>(total), true);
  // old_count is below total after the early return, so the new arrays are large enough. The old
  // ones are checked separately because they may be shorter than the saved count.
  for (std::size_t i = 0; i < old_count; ++i) {
    if (i < levelScore.size()) {
      scores[i] = levelScore[i];
    }
    if (i < levelLock.size()) {
      locks[i] = levelLock[i];
    }
  }
  levelScore = std::move(scores);
  levelLock = std::move(locks);
  levelsNumber = total;
  Save();
}

}  // namespace quillo
