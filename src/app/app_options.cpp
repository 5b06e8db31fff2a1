/*
 * Picks the asset folder: a non-empty option wins, then a non-empty QUILLO_ASSET_DIR, then the
 * build's own path.
 */
#include "app/app_options.hpp"

#include <cstdlib>
#include <filesystem>

namespace quillo::app {

std::string resolveAssetDir(const std::string& option) {
  if (!option.empty()) {
    return option;
  }
  if (const char* env = std::getenv("QUILLO_ASSET_DIR"); env && *env) {
    return env;
  }
  return QUILLO_BUILD_ASSET_DIR;
}

}  // namespace quillo::app
