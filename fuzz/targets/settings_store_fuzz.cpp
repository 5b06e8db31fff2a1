// The settings database as it lies on the disk: any bytes as settings.db are
// opened (or kept aside and started over), every row read, every scrambled key
// and value decoded, and a commit made.
#include "platform/settings.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto dir = fuzzFolder() / "settings";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  writeInput(dir / platform::Settings::kDatabaseFile, data, size);
  // A fixed key, so inputs can carry rows that pass their integrity tags.
  {
    std::ofstream key(dir / platform::Settings::kKeyFile);
    key << std::string(64, 'a') << "\n";
  }
  auto settings = platform::Settings::openFolder(dir);
  if (!settings) {
    return 0;
  }
  settings->plain().forEach([](const std::string&, const platform::SettingValue&) {});
  settings->obscured().forEach([](const std::string&, const platform::SettingValue&) {});
  settings->scrambled().forEach([](const std::string&, const platform::SettingValue&) {});
  (void)settings->scrambled().getInt("unlocked_level");
  settings->plain().setInt("fuzz", 1);
  (void)settings->commitPending();
  return 0;
}
