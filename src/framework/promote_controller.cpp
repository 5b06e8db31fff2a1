/*
 * Reads the promotion list from the plain settings as JSON text and turns it into entries,
 * dropping malformed ones instead of failing. Each call parses the stored text again, so HasEntry
 * costs a full parse.
 */
#include "framework/promote_controller.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "platform/settings.hpp"

namespace quillo {

std::vector<PromoteController::Entry> PromoteController::Entries() {
  std::vector<Entry> out;
  std::string text = platform::Settings::current().plain().getString(kKey);
  if (text.empty()) {
    return out;
  }
  // With exceptions off, a syntax error gives a discarded value, which the check below turns into
  // an empty list.
  auto list = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (list.is_discarded() || !list.is_array()) {
    spdlog::warn("promote: the list under \"{}\" is not a JSON array; using none", kKey);
    return out;
  }
  for (const auto& item : list) {
    if (!item.is_object() || !item.contains("type") || !item["type"].is_string()) {
      spdlog::warn("promote: skipped an entry without a type");
      continue;
    }
    // Missing or non-string fields become empty strings, so an object holding only a type still
    // gives an entry.
    auto text_of = [&item](const char* field) {
      auto it = item.find(field);
      return it != item.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    out.push_back({text_of("type"), text_of("name"), text_of("package"), text_of("picture")});
  }
  return out;
}

bool PromoteController::HasEntry(const std::string& type) {
  for (const auto& e : Entries()) {
    if (e.type == type) {
      return true;
    }
  }
  return false;
}

}  // namespace quillo
