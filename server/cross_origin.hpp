#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_answer.hpp"

namespace quillo::devserver {

// Which pages hosted elsewhere may call this server from a browser. Only the
// listed origins get CORS headers; everyone else gets answers a browser keeps
// from the page, and preflights a 403.
class CrossOrigin {
 public:
  CrossOrigin() = default;
  // Entries are "scheme://host[:port]"; each may also be a comma list.
  // Returns nullopt with `error` set for a malformed entry.
  static std::optional<CrossOrigin> parse(const std::vector<std::string>& entries,
                                          std::string& error);

  bool empty() const { return origins_.empty(); }
  bool allows(std::string_view origin) const;

  // Headers for an ordinary answer to a request from `origin` (empty: none).
  std::vector<std::pair<std::string, std::string>> answerHeaders(std::string_view origin) const;

  // The answer to an OPTIONS request: 204 with what the browser asked for, or
  // 403 when the origin, method or a header is not allowed.
  HttpAnswer preflight(std::string_view origin, std::string_view request_method,
                       std::string_view request_headers) const;

 private:
  std::vector<std::string> origins_;
};

}  // namespace quillo::devserver
