// The cross-promotion list (plain setting "promotes") with any text: its
// entries, and the check the quit prompt and the pop-up make.
#include "framework/promote_controller.hpp"
#include "platform/settings.hpp"
#include "temp_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzFolder();
  static const bool installed = [] {
    platform::Settings::install(platform::Settings::openInMemory());
    return true;
  }();
  (void)installed;
  platform::Settings::current().plain().setString(quillo::PromoteController::kKey,
                                                  asText(data, size));
  (void)quillo::PromoteController::Entries();
  (void)quillo::PromoteController::HasEntry("QuitDialog");
  (void)quillo::PromoteController::HasEntry("PopupDialog");
  return 0;
}
