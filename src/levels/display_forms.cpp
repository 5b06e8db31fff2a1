#include "levels/display_forms.hpp"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_map>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/app.hpp"

namespace quillo::Utils {
namespace {

using DisplayForms = std::unordered_map<std::string, std::string>;

DisplayForms readDisplayForms(const std::filesystem::path& file) {
  DisplayForms out;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    spdlog::warn("words: no display forms at {}; words show as spelled", file.string());
    return out;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const auto doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (!doc.is_object()) {
    spdlog::warn("words: the display forms at {} are not a JSON object; words show as spelled",
                 file.string());
    return out;
  }
  for (const auto& [word, shown] : doc.items()) {
    if (shown.is_string() && !shown.get<std::string>().empty()) {
      out.emplace(word, shown.get<std::string>());
    }
  }
  return out;
}

}  // namespace

std::string DisplayFormFrom(const std::filesystem::path& asset_dir, std::string_view word) {
  static std::map<std::filesystem::path, DisplayForms> cache;
  auto it = cache.find(asset_dir);
  if (it == cache.end()) {
    it = cache.emplace(asset_dir, readDisplayForms(asset_dir / "levels" / "display_forms.json"))
             .first;
  }
  const auto found = it->second.find(std::string(word));
  return found == it->second.end() ? std::string(word) : found->second;
}

std::string DisplayForm(std::string_view word) {
  std::filesystem::path dir = "assets";
  if (engine::App* app = engine::App::instance()) {
    dir = app->resources().assetDir();
  } else if (const char* env = std::getenv("QUILLO_ASSET_DIR")) {
    dir = env;
  }
  return DisplayFormFrom(dir, word);
}

}  // namespace quillo::Utils
