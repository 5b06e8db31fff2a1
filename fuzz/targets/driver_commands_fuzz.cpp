// The headless driver's command lines: any bytes, split into lines, each
// answered with an object, never a crash or a cast past a number's range.
#include <cstdlib>

#include "app/headless_driver.hpp"
#include "engine/app.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzFolder();
  static engine::App* app = [] {
    engine::AppConfig config;
    config.video = false;
    static engine::App a(config);
    return &a;
  }();
  quillo::app::HeadlessDriver driver(*app);
  std::string_view rest = asText(data, size);
  while (!rest.empty()) {
    const std::size_t cut = rest.find('\n');
    const std::string_view line = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    const nlohmann::json answer = driver.handleLine(line);
    if (!answer.is_object() || !answer.contains("ok")) {
      std::abort();
    }
  }
  return 0;
}
