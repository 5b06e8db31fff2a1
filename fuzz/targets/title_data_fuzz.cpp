// The dev server's title data file with any bytes.
#include "dev_server.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = fuzzFolder() / "title_data.json";
  writeInput(file, data, size);
  (void)quillo::devserver::loadTitleData(file.string());
  return 0;
}
