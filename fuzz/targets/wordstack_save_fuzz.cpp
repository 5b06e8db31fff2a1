// The word-stack mode's saved state: any text gives a save (every field that
// reads) or none, and a save that reads writes back to a text that reads the same.
#include <cstdlib>

#include "temp_folder.hpp"
#include "wordstack/mode_save.hpp"

namespace {

// Two small levels, so that words and boards are checked against something.
const std::vector<std::string> kLevelOne = {"ab", "cde"};
const std::vector<std::string> kLevelTwo = {"سلام", "لام"};

const std::vector<std::string>* levelWords(int n) {
  return n == 1 ? &kLevelOne : n == 2 ? &kLevelTwo : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzFolder();
  using namespace quillo::wordstack;
  const ModeSaveLoad loaded = parseModeSave(asText(data, size), levelWords);
  if (loaded.save) {
    const ModeSaveLoad again = parseModeSave(modeSaveToJson(*loaded.save).dump(), levelWords);
    if (!again.save || !(*again.save == *loaded.save)) {
      std::abort();  // a kept save must survive its own round trip
    }
  }
  return 0;
}
