// The stored list of word reports (plain setting "WordReports") with any text:
// read, asked, added to and settled, as the sender and the report button do.
#include "online/word_reports.hpp"
#include "platform/settings.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzFolder();
  static const bool installed = [] {
    platform::Settings::install(platform::Settings::openInMemory());
    return true;
  }();
  (void)installed;
  using quillo::online::WordReports;
  platform::Settings::current().plain().setString(WordReports::kKey, asText(data, size));
  for (const auto& r : WordReports::Pending()) {
    (void)WordReports::Reported(r.word, r.level);
  }
  (void)WordReports::SentCount();
  (void)WordReports::Add("کتاب", 3);
  WordReports::Settle("کتاب", 3);
  (void)WordReports::Pending();
  return 0;
}
