// The small files of the data folder, each with any bytes: online.json,
// notifications.json, secrets.json and device_id. The first byte picks one.
#include "online/online_settings.hpp"
#include "platform/device_id.hpp"
#include "platform/notifications.hpp"
#include "platform/secure_storage.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const auto dir = fuzzFolder() / "files";
  // The folder is emptied before each input, so a file left by an earlier one can't change the
  // outcome and a failing input can be replayed alone.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::uint8_t* body = data + 1;
  const std::size_t n = size - 1;
  // The remainder by 4 picks the file: a first byte of 5 gives 1, the notifications. The bytes
  // after it become the content, which is empty for a one-byte input.
  switch (data[0] % 4) {
    case 0: {
      writeInput(dir / "online.json", body, n);
      (void)quillo::online::loadOnlineSettings(dir / "online.json");
      break;
    }
    case 1: {
      writeInput(dir / platform::DesktopNotifications::kFileName, body, n);
      // The file must be written first, as the object gets just its folder. Reading comes before
      // adding, so both meet the fuzzed content.
      platform::DesktopNotifications reminders(dir);
      (void)reminders.list();
      (void)reminders.schedule({7, "t", "b", 1.0});
      break;
    }
    case 2: {
      writeInput(dir / platform::SecureStorage::kFileName, body, n);
      platform::FileSecureStorage secrets(dir / platform::SecureStorage::kFileName);
      (void)secrets.get("password");
      (void)secrets.set("password", "x");
      break;
    }
    default: {
      writeInput(dir / platform::DeviceId::kFileName, body, n);
      (void)platform::DeviceId::get(dir);
      break;
    }
  }
  return 0;
}
