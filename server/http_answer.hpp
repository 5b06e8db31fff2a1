#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillo::devserver {

// A request as the HTTP front hands it to the route logic.
struct HttpRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // after "?", still escaped
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string remote_addr;
  // The body was longer than the front accepts; `body` is empty.
  bool body_too_large = false;

  // A header's value by case-blind name; empty when absent.
  std::string header(std::string_view name) const;
  // A query parameter's decoded value; empty when absent.
  std::string param(std::string_view name) const;
};

// An answer as the route logic builds it, before any HTTP front writes it out.
struct HttpAnswer {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // The front holds the answer this long without holding a worker (a slow
  // network's stand-in in tests).
  int delay_ms = 0;
  // For the access log: the player the call was for, when known.
  std::string player_id;
};

}  // namespace quillo::devserver
