#include "player/data_command.hpp"

#include <iostream>
#include <memory>
#include <optional>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.hpp"
#include "platform/data_paths.hpp"
#include "platform/instance_lock.hpp"
#include "platform/settings.hpp"
#include "player/coin_limits.hpp"
#include "player/game_backup_data_controller.hpp"
#include "player/game_data.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {
namespace {

using Json = nlohmann::ordered_json;
using Backup = GameBackUpDataController;

constexpr const char* kExportFormat = "quillo-profile";
constexpr int kExportVersion = 1;

struct Streams {
  std::ostream& out;
  std::ostream& err;
};

[[noreturn]] void fail(const Streams& s, const std::string& message) {
  s.err << "quillo data: " << message << "\n";
  throw CLI::RuntimeError(1);
}

bool hasProfile(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::exists(dir / platform::Settings::kDatabaseFile, ec) ||
         std::filesystem::exists(dir / GameDataController::kSaveFileName, ec);
}

// Installs the profile's stores for the life of the object; committed and
// closed at the end.
// A running game would overwrite whatever a command writes, and the other way round.
platform::InstanceLock holdFolder(const std::filesystem::path& dir, const Streams& s) {
  auto lock = platform::InstanceLock::acquire(dir);
  if (const auto* why = std::get_if<std::string>(&lock)) {
    fail(s, *why + "; close the game first");
  }
  return std::move(std::get<platform::InstanceLock>(lock));
}

class OpenStores {
 public:
  OpenStores(const std::filesystem::path& dir, const Streams& s) {
    lock_.emplace(holdFolder(dir, s));
    auto settings = platform::Settings::openFolder(dir);
    if (!settings) {
      fail(s, "cannot open the settings in " + dir.string());
    }
    previous_ = platform::Settings::uninstall();
    platform::Settings::install(std::move(settings));
  }
  ~OpenStores() {
    // The stores close (committing) before the hold on the folder goes.
    platform::Settings::uninstall();
    if (previous_) {
      platform::Settings::install(std::move(previous_));
    }
  }
  OpenStores(const OpenStores&) = delete;
  OpenStores& operator=(const OpenStores&) = delete;

 private:
  std::optional<platform::InstanceLock> lock_;
  std::unique_ptr<platform::Settings> previous_;
};

GameData readBackupRecord() {
  GameData d;
  d.coins = Backup::GetCoins();
  d.levelsNumber = Backup::GetLevelsNumber();
  d.levelScore = Backup::GetLevelScore();
  d.levelLock = Backup::GetLevelLock();
  d.currentLevel = Backup::GetCurrentLevel();
  d.playerIncurrentLevelScore = Backup::GetPlayerIncurrentLevelScore();
  d.allowedVideoRewardNum = Backup::GetAllowedVideoRewardNum();
  d.findedNormalWordsNum = Backup::GetFindedNormalWordsNum();
  d.findedExtraWordsNum = Backup::GetFindedExtraWordsNum();
  d.curExtraWordProgress = Backup::GetCurExtraWordProgress();
  d.lastLevelCompletedNumber = Backup::GetLastLevelCompletedNumber();
  d.hasLevelUpReward = Backup::GetHasLevelUpReward();
  d.lastClaimDailyRewardServerTime = Backup::GetLastClaimDailyRewardServerTime();
  d.curAppVersion = Backup::GetCurAppVersion();
  return d;
}

// What the game would load from the profile, without writing anything.
struct ProfileRecord {
  std::optional<GameData> record;
  std::string source;  // "save file", "backup" or "none"
  std::string save_file_state;
  std::uint64_t sequence = 0;
};

ProfileRecord readRecord(const std::filesystem::path& dir) {
  ProfileRecord p;
  std::optional<SaveFileFormat::Decoded> file;
  if (auto bytes = platform::AtomicFile::read(dir / GameDataController::kSaveFileName)) {
    auto decoded = SaveFileFormat::Decode(*bytes);
    if (auto* ok = std::get_if<SaveFileFormat::Decoded>(&decoded)) {
      file = std::move(*ok);
      p.save_file_state = "readable";
    } else {
      p.save_file_state = std::get<std::string>(decoded);
    }
  } else {
    p.save_file_state = "missing";
  }
  const bool backup = Backup::GetIsGameHaveBackUpData();
  const std::uint64_t backup_sequence = Backup::GetSaveSequence();
  if (file && !(backup && file->sequence < backup_sequence)) {
    p.record = file->data;
    p.source = "save file";
    p.sequence = file->sequence;
  } else if (backup) {
    p.record = readBackupRecord();
    p.source = "backup";
    p.sequence = backup_sequence;
  } else {
    p.source = "none";
  }
  return p;
}

Json typedValue(const platform::SettingValue& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using V = std::decay_t<decltype(v)>;
        const char* type = std::is_same_v<V, std::int32_t>   ? "int"
                           : std::is_same_v<V, std::int64_t> ? "long"
                           : std::is_same_v<V, float>        ? "float"
                           : std::is_same_v<V, double>       ? "double"
                           : std::is_same_v<V, bool>         ? "bool"
                                                             : "text";
        return Json{{"type", type}, {"value", v}};
      },
      value);
}

std::optional<platform::SettingValue> parseTypedValue(const Json& json, bool plain_only) {
  if (!json.is_object() || !json.contains("type") || !json.contains("value") ||
      !json["type"].is_string()) {
    return std::nullopt;
  }
  const std::string type = json["type"].get<std::string>();
  const Json& v = json["value"];
  if (type == "int" && v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= INT32_MIN && n <= INT32_MAX) {
      return platform::SettingValue(static_cast<std::int32_t>(n));
    }
  } else if (type == "float" && v.is_number()) {
    return platform::SettingValue(v.get<float>());
  } else if (type == "text" && v.is_string()) {
    return platform::SettingValue(v.get<std::string>());
  } else if (!plain_only && type == "long" && v.is_number_integer()) {
    return platform::SettingValue(v.get<std::int64_t>());
  } else if (!plain_only && type == "double" && v.is_number()) {
    return platform::SettingValue(v.get<double>());
  } else if (!plain_only && type == "bool" && v.is_boolean()) {
    return platform::SettingValue(v.get<bool>());
  }
  return std::nullopt;
}

Json settingsJson() {
  auto& settings = platform::Settings::current();
  Json plain = Json::object();
  Json obscured = Json::object();
  Json wrapper = Json::object();
  settings.plain().forEach([&](const std::string& key, const platform::SettingValue& v) {
    // The wrapper's own rows are listed under "wrapper", unscrambled.
    if (!key.empty() && key[0] == '~') {
      return;
    }
    plain[key] = typedValue(v);
  });
  settings.obscured().forEach([&](const std::string& key, const platform::SettingValue& v) {
    obscured[key] = typedValue(v);
  });
  settings.scrambled().forEach([&](const std::string& key, const platform::SettingValue& v) {
    wrapper[key] = typedValue(v);
  });
  return Json{{"plain", plain}, {"obscured", obscured}, {"wrapper", wrapper}};
}

Json profileJson(const std::filesystem::path& dir) {
  const ProfileRecord p = readRecord(dir);
  Json doc;
  doc["format"] = kExportFormat;
  doc["version"] = kExportVersion;
  doc["source"] = p.source;
  doc["save_file"] = p.save_file_state;
  doc["sequence"] = p.sequence;
  doc["record"] = p.record ? p.record->ToJson() : Json();
  doc["settings"] = settingsJson();
  return doc;
}

void runShow(const std::filesystem::path& dir, const Streams& s) {
  if (!hasProfile(dir)) {
    fail(s, "no profile in " + dir.string());
  }
  OpenStores stores(dir, s);
  Json doc = profileJson(dir);
  doc.erase("format");
  doc.erase("version");
  Json shown;
  shown["data_dir"] = dir.string();
  shown.update(doc);
  s.out << shown.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
}

void runExport(const std::filesystem::path& dir, const std::string& file, const Streams& s) {
  if (!hasProfile(dir)) {
    fail(s, "no profile in " + dir.string());
  }
  std::string text;
  {
    OpenStores stores(dir, s);
    const Json doc = profileJson(dir);
    if (doc["record"].is_null()) {
      fail(s, "the profile in " + dir.string() + " holds no player record");
    }
    text = doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  }
  if (auto error =
          platform::AtomicFile::write(file, text, platform::AtomicFile::Mode::PlayerData)) {
    fail(s, "cannot write " + file + ": " + *error);
  }
  s.out << "exported " << dir.string() << " to " << file << "\n";
}

// A checked import file: everything needed to write the profile.
struct ImportPlan {
  GameData record;
  std::vector<std::pair<std::string, platform::SettingValue>> plain;
  std::vector<std::pair<std::string, platform::SettingValue>> obscured;
  std::vector<std::pair<std::string, platform::SettingValue>> wrapper;
};

bool readSection(const Json& settings, const char* name, bool plain_only,
                 std::vector<std::pair<std::string, platform::SettingValue>>& out,
                 std::string& why) {
  if (!settings.contains(name) || !settings[name].is_object()) {
    why = std::string("settings.") + name + " is missing";
    return false;
  }
  for (const auto& [key, value] : settings[name].items()) {
    auto parsed = parseTypedValue(value, plain_only);
    if (!parsed) {
      why = std::string("settings.") + name + "." + key + " has no valid type and value";
      return false;
    }
    if (plain_only && !key.empty() && key[0] == '~') {
      why = std::string("settings.") + name + "." + key + " uses a reserved key name";
      return false;
    }
    out.emplace_back(key, std::move(*parsed));
  }
  return true;
}

std::optional<ImportPlan> checkImport(const std::string& text, std::string& why) {
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    why = "the file is not JSON";
    return std::nullopt;
  }
  if (!doc.contains("format") || !doc["format"].is_string() ||
      doc["format"].get<std::string>() != kExportFormat) {
    why = "the file is not an exported profile";
    return std::nullopt;
  }
  // Compared whole: a narrowing read would take 4294967297 for 1.
  if (!doc.contains("version") || !doc["version"].is_number_integer() ||
      doc["version"].get<std::int64_t>() != kExportVersion) {
    why = "the file has a profile format version this game cannot read";
    return std::nullopt;
  }
  ImportPlan plan;
  if (!doc.contains("record")) {
    why = "the file holds no player record";
    return std::nullopt;
  }
  std::string record_why;
  auto record = GameData::FromJson(doc["record"], record_why);
  if (!record) {
    why = "the player record is invalid: " + record_why;
    return std::nullopt;
  }
  if (record->coins < 0 || record->coins > kMaxCoins) {
    why = "the player record's coins are out of range (0 to " + std::to_string(kMaxCoins) + ")";
    return std::nullopt;
  }
  plan.record = std::move(*record);
  if (!doc.contains("settings") || !doc["settings"].is_object()) {
    why = "the file holds no settings";
    return std::nullopt;
  }
  const Json& settings = doc["settings"];
  if (!readSection(settings, "plain", true, plan.plain, why) ||
      !readSection(settings, "obscured", false, plan.obscured, why) ||
      !readSection(settings, "wrapper", true, plan.wrapper, why)) {
    return std::nullopt;
  }
  return plan;
}

void runImport(const std::filesystem::path& dir, const std::string& file, const Streams& s) {
  const auto text = platform::AtomicFile::read(file);
  if (!text) {
    fail(s, "cannot read " + file);
  }
  std::string why;
  const auto plan = checkImport(*text, why);
  if (!plan) {
    fail(s, "refusing " + file + ": " + why + "; the profile was not changed");
  }
  if (!platform::DataPaths::ensureDir(dir)) {
    fail(s, "cannot create " + dir.string());
  }
  OpenStores stores(dir, s);
  auto& settings = platform::Settings::current();
  // The new save number is above every number this profile has seen, so the
  // imported record wins over the old file and the old backup alike.
  std::uint64_t sequence = Backup::GetSaveSequence();
  if (auto bytes = platform::AtomicFile::read(dir / GameDataController::kSaveFileName)) {
    auto decoded = SaveFileFormat::Decode(*bytes);
    if (auto* ok = std::get_if<SaveFileFormat::Decoded>(&decoded)) {
      sequence = std::max(sequence, ok->sequence);
    }
  }
  ++sequence;
  settings.plain().deleteAll();
  settings.obscured().deleteAll();
  for (const auto& [key, value] : plan->plain) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      settings.plain().setInt(key, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      settings.plain().setFloat(key, *f);
    } else {
      settings.plain().setString(key, std::get<std::string>(value));
    }
  }
  for (const auto& [key, value] : plan->obscured) {
    settings.obscured().put(key, value);
  }
  for (const auto& [key, value] : plan->wrapper) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      settings.scrambled().setInt(key, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      settings.scrambled().setFloat(key, *f);
    } else {
      settings.scrambled().setString(key, std::get<std::string>(value));
    }
  }
  // The backup is rewritten from the record, in the same transaction.
  const GameData& r = plan->record;
  Backup::SetIsGameHaveBackUpData(true);
  Backup::SetCoins(r.coins);
  Backup::SetLevelsNumber(r.levelsNumber);
  const std::vector<platform::ObscuredFloat> scores(r.levelScore.begin(), r.levelScore.end());
  const std::vector<platform::ObscuredBool> locks(r.levelLock.begin(), r.levelLock.end());
  Backup::SetLevelScore(scores);
  Backup::SetLevelLock(locks);
  Backup::SetCurrentLevel(r.currentLevel);
  Backup::SetPlayerIncurrentLevelScore(r.playerIncurrentLevelScore);
  Backup::SetAllowedVideoRewardNum(r.allowedVideoRewardNum);
  Backup::SetFindedNormalWordsNum(r.findedNormalWordsNum);
  Backup::SetFindedExtraWordsNum(r.findedExtraWordsNum);
  Backup::SetCurExtraWordProgress(r.curExtraWordProgress);
  Backup::SetLastLevelCompletedNumber(r.lastLevelCompletedNumber);
  Backup::SetHasLevelUpReward(r.hasLevelUpReward);
  Backup::SetLastClaimDailyRewardServerTime(r.lastClaimDailyRewardServerTime);
  Backup::SetCurAppVersion(r.curAppVersion);
  Backup::SetSaveSequence(sequence);
  if (!settings.commitPending()) {
    fail(s, "cannot write the settings in " + dir.string());
  }
  // Settings first, then the file, as every save does.
  if (auto error = platform::AtomicFile::write(dir / GameDataController::kSaveFileName,
                                               SaveFileFormat::Encode(r, sequence),
                                               platform::AtomicFile::Mode::PlayerData)) {
    s.err << "quillo data: cannot write the save file (" << *error
          << "); the game restores the imported record from its backup\n";
  }
  s.out << "imported " << file << " into " << dir.string() << "\n";
}

void runReset(const std::filesystem::path& dir, bool yes, const Streams& s) {
  const std::vector<std::string> names = {
      GameDataController::kSaveFileName,
      std::string(GameDataController::kSaveFileName) + ".unreadable",
      platform::Settings::kDatabaseFile,
      std::string(platform::Settings::kDatabaseFile) + "-wal",
      std::string(platform::Settings::kDatabaseFile) + "-shm",
      platform::Settings::kKeyFile,
  };
  if (!yes) {
    s.err << "quillo data: reset removes the player record and every setting of " << dir.string()
          << " (the device id and stored secrets stay); run again with --yes to do it\n";
    throw CLI::RuntimeError(1);
  }
  const platform::InstanceLock lock = holdFolder(dir, s);
  int removed = 0;
  for (const auto& name : names) {
    std::error_code ec;
    if (std::filesystem::remove(dir / name, ec)) {
      ++removed;
    } else if (ec) {
      fail(s, "cannot remove " + (dir / name).string() + ": " + ec.message());
    }
  }
  s.out << "reset " << dir.string() << " (" << removed << " files removed)\n";
}

}  // namespace

void addDataCommand(CLI::App& root) {
  addDataCommand(root, std::cout, std::cerr);
}

void addDataCommand(CLI::App& root, std::ostream& out, std::ostream& err) {
  struct State {
    std::string data_dir;
    std::string file;
    bool yes = false;
  };
  auto state = std::make_shared<State>();
  auto streams = std::make_shared<Streams>(Streams{out, err});
  CLI::App* data =
      root.add_subcommand("data", "Show, reset, export or import the player's profile");
  data->add_option("--data-dir", state->data_dir,
                   "Profile folder (default: the game's data folder)");
  data->require_subcommand(1);
  // `data show --data-dir D` as well as `data --data-dir D show`.
  data->fallthrough();

  // The folder: this command's --data-dir, else the main program's, else the default.
  auto folder = [state, &root]() -> std::filesystem::path {
    if (!state->data_dir.empty()) {
      return state->data_dir;
    }
    if (const CLI::Option* opt = root.get_option_no_throw("--data-dir");
        opt != nullptr && opt->count() > 0 && !opt->results().empty()) {
      return opt->results().front();
    }
    return platform::DataPaths::dataDir();
  };

  data->add_subcommand("show", "Print the player record and the settings as JSON")
      ->callback([folder, streams] { runShow(folder(), *streams); });
  CLI::App* reset = data->add_subcommand("reset", "Remove the player record and the settings");
  reset->add_flag("--yes", state->yes, "Really remove them");
  reset->callback([folder, state, streams] { runReset(folder(), state->yes, *streams); });
  CLI::App* exp = data->add_subcommand("export", "Write the profile to a JSON file");
  exp->add_option("FILE", state->file, "File to write")->required();
  exp->callback([folder, state, streams] { runExport(folder(), state->file, *streams); });
  CLI::App* imp = data->add_subcommand("import", "Replace the profile with an exported file");
  imp->add_option("FILE", state->file, "File to read")->required();
  imp->callback([folder, state, streams] { runImport(folder(), state->file, *streams); });
}

}  // namespace quillo
