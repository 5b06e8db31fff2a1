// The word meanings file (levels/meanings.json): any bytes give a table of
// glosses or none, never a crash.
#include "levels/word_meanings.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzFolder();
  const auto meanings = quillo::Utils::ParseWordMeanings(asText(data, size), "fuzz input");
  for (const auto& [word, gloss] : meanings) {
    (void)word;
    (void)gloss;
  }
  return 0;
}
