// The save file decoder: any bytes give a record or an error text.
#include "player/game_data.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzFolder();
  (void)quillo::SaveFileFormat::Decode(asText(data, size));
  return 0;
}
