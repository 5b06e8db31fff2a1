#include "levels/word_meanings.hpp"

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

using Meanings = std::unordered_map<std::string, std::string>;

Meanings readMeanings(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    spdlog::warn("puzzle: no word meanings at {}; found rows show none", file.string());
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseWordMeanings(text.str(), file.string());
}

}  // namespace

std::unordered_map<std::string, std::string> ParseWordMeanings(std::string_view text,
                                                               std::string_view where) {
  Meanings out;
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) {
    spdlog::warn("puzzle: the word meanings at {} are not a JSON object; found rows show none",
                 where);
    return out;
  }
  std::size_t skipped = 0;
  for (const auto& [word, gloss] : doc.items()) {
    if (gloss.is_string() && !gloss.get<std::string>().empty()) {
      out.emplace(word, gloss.get<std::string>());
    } else {
      ++skipped;
    }
  }
  if (skipped > 0) {
    spdlog::warn("puzzle: {} word meanings at {} are not text; those words show none", skipped,
                 where);
  }
  return out;
}

std::optional<std::string> WordMeaningFrom(const std::filesystem::path& asset_dir,
                                           std::string_view word) {
  static std::map<std::filesystem::path, Meanings> cache;
  auto it = cache.find(asset_dir);
  if (it == cache.end()) {
    // An empty table from a failed read is cached as well, so the file is not tried again until
    // the process restarts.
    it = cache.emplace(asset_dir, readMeanings(asset_dir / "levels" / "meanings.json")).first;
  }
  const auto found = it->second.find(std::string(word));
  if (found == it->second.end()) {
    return std::nullopt;
  }
  return found->second;
}

std::optional<std::string> WordMeaning(std::string_view word) {
  std::filesystem::path dir = "assets";
  if (engine::App* app = engine::App::instance()) {
    dir = app->resources().assetDir();
  } else if (const char* env = std::getenv("QUILLO_ASSET_DIR")) {
    dir = env;
  }
  return WordMeaningFrom(dir, word);
}

}  // namespace quillo::Utils
