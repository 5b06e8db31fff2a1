// The cloud save record as the backend hands it back: the first byte splits the
// rest into the header and up to six parts; a copy that decodes goes through
// the profile import's checks, as a restore would.
#include "online/cloud_save_format.hpp"
#include "player/profile_transfer.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzFolder();
  using quillo::online::CloudSaveFormat;
  std::map<std::string, quillo::online::UserDataRecord> records;
  std::string_view rest = asText(data, size);
  // Pieces are split at NUL bytes: the header first, then the parts.
  for (int i = 0; !rest.empty() && i <= static_cast<int>(CloudSaveFormat::kMaxParts); ++i) {
    const std::size_t cut = rest.find('\0');
    const std::string piece(rest.substr(0, cut));
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    const std::string key = i == 0 ? std::string(CloudSaveFormat::kHeaderKey)
                                   : CloudSaveFormat::kPartPrefix + std::to_string(i - 1);
    records[key].Value = piece;
  }
  (void)CloudSaveFormat::numberOf(records);
  auto decoded = CloudSaveFormat::decode(records);
  if (auto* copy = std::get_if<CloudSaveFormat::Copy>(&decoded)) {
    std::string why;
    (void)quillo::checkProfileImport(copy->profile, why);
    // What decodes must encode again.
    (void)CloudSaveFormat::encode(*copy);
  }
  // The profile text alone, as a copy that decoded would carry it.
  std::string why;
  (void)quillo::checkProfileImport(std::string(asText(data, size)), why);
  return 0;
}
