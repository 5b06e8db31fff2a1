#include "player/profile_transfer.hpp"

#include <variant>

#include <spdlog/spdlog.h>

#include "platform/atomic_file.hpp"
#include "platform/settings.hpp"
#include "player/coin_limits.hpp"
#include "player/game_backup_data_controller.hpp"
#include "player/game_data_controller.hpp"

namespace quillo {
namespace {

using Json = nlohmann::ordered_json;
using Backup = GameBackUpDataController;

constexpr const char* kExportFormat = "quillo-profile";
constexpr int kExportVersion = 1;

}  // namespace

ProfileRecord readProfileRecord(const std::filesystem::path& dir) {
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
    p.record = Backup::Read();
    p.source = "backup";
    p.sequence = backup_sequence;
  } else {
    p.source = "none";
  }
  return p;
}

namespace {

// The type name is stored beside the value because JSON has one kind of number: a 5 alone would
// not tell whether to restore an int, a long or a float.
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

// With plain_only set, only int, float and text are accepted, the three types that
// applyProfileImport can write to the plain and scrambled stores. A type name that does not match
// its value gives nullopt.
std::optional<platform::SettingValue> parseTypedValue(const Json& json, bool plain_only) {
  if (!json.is_object() || !json.contains("type") || !json.contains("value") ||
      !json["type"].is_string()) {
    return std::nullopt;
  }
  const std::string type = json["type"].get<std::string>();
  const Json& v = json["value"];
  if (type == "int" && v.is_number_integer()) {
    // Read in 64 bits before the range check, so 2147483648 is refused instead of wrapping to a
    // negative int.
    const auto n = v.get<std::int64_t>();
    if (n >= INT32_MIN && n <= INT32_MAX) {
      return platform::SettingValue(static_cast<std::int32_t>(n));
    }
  } else if (type == "float" && v.is_number()) {
    // Whole numbers are accepted too, so a 3 in the document becomes 3.0f.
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
  // These section names are the ones checkProfileImport asks for, so they have to change together.
  return Json{{"plain", plain}, {"obscured", obscured}, {"wrapper", wrapper}};
}

}  // namespace

nlohmann::ordered_json profileDocument(const std::filesystem::path& dir) {
  const ProfileRecord p = readProfileRecord(dir);
  Json doc;
  // The import compares format and version exactly and takes its data from record and settings.
  // The source, save_file and sequence entries only inform the reader; an import works out its own
  // save number.
  doc["format"] = kExportFormat;
  doc["version"] = kExportVersion;
  doc["source"] = p.source;
  doc["save_file"] = p.save_file_state;
  doc["sequence"] = p.sequence;
  doc["record"] = p.record ? p.record->ToJson() : Json();
  doc["settings"] = settingsJson();
  return doc;
}

namespace {

// Adds each entry of one section to out and stops at the first bad one, naming its full path in
// why. By then out may be partly filled, so the caller has to discard it on false.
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
    // In the plain store a leading "~" marks the scrambling wrapper's own rows. The export leaves
    // them out, and accepting one here could collide with a row written from the wrapper section.
    if (plain_only && !key.empty() && key[0] == '~') {
      why = std::string("settings.") + name + "." + key + " uses a reserved key name";
      return false;
    }
    out.emplace_back(key, std::move(*parsed));
  }
  return true;
}

}  // namespace

// The checks run from the outer document inwards, so why names the most basic problem. A plan is
// returned only when every part has passed.
std::optional<ProfileImport> checkProfileImport(const std::string& text, std::string& why) {
  // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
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
  ProfileImport plan;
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
  // Both ends are allowed. The check belongs here because applyProfileImport writes the coins as
  // they stand.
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
  // The obscured section may hold all six value types, the other two only int, float and text. The
  // first section that fails ends the chain with its own reason in why.
  if (!readSection(settings, "plain", true, plan.plain, why) ||
      !readSection(settings, "obscured", false, plan.obscured, why) ||
      !readSection(settings, "wrapper", true, plan.wrapper, why)) {
    return std::nullopt;
  }
  return plan;
}

std::optional<std::string> applyProfileImport(const ProfileImport& plan,
                                              const std::filesystem::path& dir) {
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
  for (const auto& [key, value] : plan.plain) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      settings.plain().setInt(key, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      settings.plain().setFloat(key, *f);
    } else {
      settings.plain().setString(key, std::get<std::string>(value));
    }
  }
  for (const auto& [key, value] : plan.obscured) {
    settings.obscured().put(key, value);
  }
  for (const auto& [key, value] : plan.wrapper) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      settings.scrambled().setInt(key, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      settings.scrambled().setFloat(key, *f);
    } else {
      settings.scrambled().setString(key, std::get<std::string>(value));
    }
  }
  // The backup is rewritten from the record, in the same transaction.
  const GameData& r = plan.record;
  Backup::Write(r, sequence);
  if (!settings.commitPending()) {
    return "cannot write the settings in " + dir.string();
  }
  // Settings first, then the file, as every save does.
  if (auto error = platform::AtomicFile::write(dir / GameDataController::kSaveFileName,
                                               SaveFileFormat::Encode(r, sequence),
                                               platform::AtomicFile::Mode::PlayerData)) {
    spdlog::warn(
        "player: cannot write the imported save file ({}); the record is restored "
        "from its backup",
        *error);
  }
  return std::nullopt;
}

}  // namespace quillo
