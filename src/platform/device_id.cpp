/*
 * Reads the stored id, checks its shape and falls back to a fresh random one, which it then tries
 * to save. An unreadable or damaged file therefore leads to a new identity, not to an error for
 * the caller.
 */
#include "platform/device_id.hpp"

#include <array>
#include <cstdint>

#include <spdlog/spdlog.h>

#include "platform/atomic_file.hpp"
#include "platform/crypto.hpp"
#include "platform/data_paths.hpp"

namespace platform {
namespace {

std::string makeUuid() {
  std::array<std::uint8_t, 16> b{};
  Crypto::randomBytes(b);
  // Only the top four bits change, so 0xAB becomes 0x4B. That 4 is hex digit 12, which the two
  // dashes before it move to index 14 of the text.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  const std::string hex = Hex::encode(b);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20, 12);
}

}  // namespace

bool DeviceId::isValid(const std::string& id) {
  if (id.size() != 36) {
    return false;
  }
  for (std::size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') {
        return false;
      }
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return id[14] == '4';
}

std::string DeviceId::get(const std::filesystem::path& data_dir) {
  const std::filesystem::path path = data_dir / kFileName;
  if (auto text = AtomicFile::read(path)) {
    std::string id = *text;
    // The file is written with a trailing newline, which would make the text 37 characters long
    // and fail isValid().
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) {
      id.pop_back();
    }
    if (isValid(id)) {
      return id;
    }
    spdlog::warn("platform: the device id file {} is damaged; making a new device id",
                 path.string());
  }
  const std::string id = makeUuid();
  // An id that was not saved is not remembered either, so the next call makes a different one.
  if (!DataPaths::ensureDir(data_dir)) {
    return id;
  }
  if (auto error = AtomicFile::write(path, id + "\n", AtomicFile::Mode::Private)) {
    spdlog::error("platform: cannot store the device id: {}", *error);
  }
  return id;
}

std::string DeviceId::get() {
  return get(DataPaths::dataDir());
}

}  // namespace platform
