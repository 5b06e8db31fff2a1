#include "cross_origin.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace quillo::devserver {

namespace {

// What the game's client sends; a browser asks before it sends any of these.
constexpr std::array<std::string_view, 5> kAllowedHeaders{
    "content-type", "x-authorization", "x-reporterrorassuccess", "x-playfabsdk", "if-none-match"};
constexpr std::string_view kAllowedHeaderList =
    "Content-Type, X-Authorization, X-ReportErrorAsSuccess, X-PlayFabSDK, If-None-Match";

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return s;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// "http://host" or "https://host:port": what a browser puts in Origin.
bool wellFormedOrigin(std::string_view origin) {
  std::string_view rest;
  if (origin.starts_with("http://")) {
    rest = origin.substr(7);
  } else if (origin.starts_with("https://")) {
    rest = origin.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == ':') {
    return false;
  }
  return std::all_of(rest.begin(), rest.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
  });
}

}  // namespace

std::optional<CrossOrigin> CrossOrigin::parse(const std::vector<std::string>& entries,
                                              std::string& error) {
  CrossOrigin result;
  for (const std::string& entry : entries) {
    std::string_view rest = entry;
    while (true) {
      const auto comma = rest.find(',');
      std::string_view one = trimmed(rest.substr(0, comma));
      if (!one.empty()) {
        // A browser never sends a trailing slash; an operator may well type one.
        if (one.ends_with('/')) {
          one.remove_suffix(1);
        }
        std::string origin = lowered(one);
        if (!wellFormedOrigin(origin)) {
          error = "not an origin (scheme://host[:port]): " + std::string(one);
          return std::nullopt;
        }
        if (!result.allows(origin)) {
          result.origins_.push_back(std::move(origin));
        }
      }
      if (comma == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(comma + 1);
    }
  }
  return result;
}

bool CrossOrigin::allows(std::string_view origin) const {
  if (origin.empty()) {
    return false;
  }
  const std::string key = lowered(origin);
  return std::find(origins_.begin(), origins_.end(), key) != origins_.end();
}

std::vector<std::pair<std::string, std::string>> CrossOrigin::answerHeaders(
    std::string_view origin) const {
  if (origins_.empty()) {
    return {};
  }
  // Caches must keep one copy per origin once any origin can change the answer.
  std::vector<std::pair<std::string, std::string>> headers{{"Vary", "Origin"}};
  if (allows(origin)) {
    headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  }
  return headers;
}

HttpAnswer CrossOrigin::preflight(std::string_view origin, std::string_view request_method,
                                  std::string_view request_headers) const {
  HttpAnswer refused;
  refused.status = 403;
  refused.content_type = "text/plain; charset=utf-8";
  refused.body = "cross-origin request not allowed\n";
  refused.headers.emplace_back("Vary", "Origin");
  if (!allows(origin) ||
      (request_method != "GET" && request_method != "POST" && request_method != "HEAD")) {
    return refused;
  }
  std::string_view rest = request_headers;
  while (!rest.empty()) {
    const auto comma = rest.find(',');
    const std::string name = lowered(trimmed(rest.substr(0, comma)));
    if (!name.empty() &&
        std::find(kAllowedHeaders.begin(), kAllowedHeaders.end(), name) == kAllowedHeaders.end()) {
      return refused;
    }
    if (comma == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(comma + 1);
  }
  HttpAnswer ok;
  ok.status = 204;
  ok.headers = {{"Vary", "Origin"},
                {"Access-Control-Allow-Origin", std::string(origin)},
                {"Access-Control-Allow-Methods", "GET, POST, HEAD"},
                {"Access-Control-Allow-Headers", std::string(kAllowedHeaderList)},
                {"Access-Control-Max-Age", "600"}};
  return ok;
}

}  // namespace quillo::devserver
