// `quillo data import FILE` with any bytes as the file: refused or imported,
// never a crash.
#include <sstream>

#include <CLI/CLI.hpp>

#include "player/data_command.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto dir = fuzzFolder() / "profile";
  std::filesystem::remove_all(dir);
  const auto file = fuzzFolder() / "import.json";
  writeInput(file, data, size);
  CLI::App app("quillo");
  std::ostringstream out;
  std::ostringstream err;
  quillo::addDataCommand(app, out, err);
  std::vector<std::string> args = {"--data-dir", dir.string(), file.string(), "import", "data"};
  try {
    app.parse(args);
  } catch (const CLI::ParseError&) {
  }
  return 0;
}
