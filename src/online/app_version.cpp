#include "online/app_version.hpp"

#include <algorithm>
#include <charconv>

namespace quillo::online {
namespace {

std::string_view trim(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && space(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

std::optional<VersionNumbers> parseVersion(std::string_view text) {
  text = trim(text);
  if (text.empty()) {
    return std::nullopt;
  }
  // A version file holds a version, not a page: a long text is not one.
  constexpr std::size_t kMaxParts = 8;
  constexpr std::size_t kMaxDigits = 9;
  VersionNumbers parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty() || part.size() > kMaxDigits ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    unsigned long value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    parts.push_back(value);
    if (parts.size() > kMaxParts) {
      return std::nullopt;
    }
    if (dot == std::string_view::npos) {
      // A lone number ("2") is a count or a status, not a release.
      return parts.size() >= 2 ? std::optional(parts) : std::nullopt;
    }
    start = dot + 1;
  }
}

bool isNewerVersion(std::string_view remote, std::string_view local) {
  const auto r = parseVersion(remote);
  const auto l = parseVersion(local);
  if (!r || !l) {
    return false;
  }
  const std::size_t n = std::max(r->size(), l->size());
  for (std::size_t i = 0; i < n; ++i) {
    // Missing parts count as 0, so 1.2 equals 1.2.0. Parts compare as numbers, so 1.10 is newer
    // than 1.9.
    const unsigned long a = i < r->size() ? (*r)[i] : 0;
    const unsigned long b = i < l->size() ? (*l)[i] : 0;
    if (a != b) {
      return a > b;
    }
  }
  return false;
}

}  // namespace quillo::online
