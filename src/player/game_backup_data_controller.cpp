#include "player/game_backup_data_controller.hpp"

#include <string>
#include <vector>

#include "platform/settings.hpp"
#include "player/prefs_arrays.hpp"
#include "player/record_fields.hpp"

namespace quillo {
namespace {

platform::ObscuredStore& backupStore() {
  return platform::Settings::current().obscured();
}

void storeBackupValue(const char* key, bool v) {
  backupStore().setBool(key, v);
}
void storeBackupValue(const char* key, std::int32_t v) {
  backupStore().setInt(key, v);
}
void storeBackupValue(const char* key, std::int64_t v) {
  backupStore().setLong(key, v);
}
void storeBackupValue(const char* key, float v) {
  backupStore().setFloat(key, v);
}
void storeBackupValue(const char* key, const std::string& v) {
  backupStore().setString(key, v);
}
void storeBackupValue(const char* key, const std::vector<float>& v) {
  PrefsArrays::SetFloatArray(key, v);
}
void storeBackupValue(const char* key, const std::vector<bool>& v) {
  PrefsArrays::SetBoolArray(key, v);
}

void loadBackupValue(const char* key, bool& out) {
  out = backupStore().getBool(key);
}
void loadBackupValue(const char* key, std::int32_t& out) {
  out = backupStore().getInt(key);
}
void loadBackupValue(const char* key, std::int64_t& out) {
  out = backupStore().getLong(key);
}
void loadBackupValue(const char* key, float& out) {
  out = backupStore().getFloat(key);
}
void loadBackupValue(const char* key, std::string& out) {
  out = backupStore().getString(key);
}
void loadBackupValue(const char* key, std::vector<float>& out) {
  out = PrefsArrays::GetFloatArray(key);
}
void loadBackupValue(const char* key, std::vector<bool>& out) {
  out = PrefsArrays::GetBoolArray(key);
}

}  // namespace

void GameBackUpDataController::Write(const GameData& record, std::uint64_t sequence) {
  if (!GetIsGameHaveBackUpData()) {
    backupStore().setBool(kFlagKey, true);
  }
  forEachRecordField([&](const auto& field) {
    if (field.backup_key) {
      storeBackupValue(field.backup_key, record.*field.saved);
    }
  });
  backupStore().setLong(kSaveSequenceKey, static_cast<std::int64_t>(sequence));
}

GameData GameBackUpDataController::Read() {
  GameData record;
  forEachRecordField([&](const auto& field) {
    if (field.backup_key) {
      loadBackupValue(field.backup_key, record.*field.saved);
    }
  });
  return record;
}

bool GameBackUpDataController::GetIsGameHaveBackUpData() {
  return backupStore().getBool(kFlagKey);
}

std::uint64_t GameBackUpDataController::GetSaveSequence() {
  return static_cast<std::uint64_t>(backupStore().getLong(kSaveSequenceKey));
}

}  // namespace quillo
