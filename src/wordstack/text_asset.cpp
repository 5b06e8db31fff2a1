/*
 * Builds text assets from a path or a string and reads them on demand, opening the file anew at
 * each read.
 */
#include "wordstack/text_asset.hpp"

#include <fstream>
#include <sstream>

#include <spdlog/spdlog.h>

namespace quillo::wordstack {

TextAsset TextAsset::fromFile(const std::filesystem::path& file) {
  TextAsset asset;
  asset.name = file.stem().string();
  asset.path = file;
  return asset;
}

TextAsset TextAsset::fromText(std::string name, std::string text) {
  TextAsset asset;
  asset.name = std::move(name);
  asset.text = std::move(text);
  return asset;
}

std::optional<std::string> TextAsset::read(const char* log_tag) const {
  // Text in memory wins over a path, and an empty string still counts as present, not as absent.
  if (text) {
    return text;
  }
  if (path.empty()) {
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    spdlog::warn("{} Could not read \"{}\"; using it as empty", log_tag, path.string());
    return std::nullopt;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return std::move(buffer).str();
}

}  // namespace quillo::wordstack
